// The house style for times, durations, hours, dates and amounts. Everything works
// in the machine's local time zone except formatNumberNo, which formats plain numbers.

const pad2 = (n: number): string => String(n).padStart(2, "0");

/** Local wall-clock "HH:MM" of an epoch-seconds instant; seconds are dropped. */
export function formatClock(ts: number): string {
  const d = new Date(ts * 1000);
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}`;
}

/** "45m", "2h" or "1h 05m"; minutes are rounded half up. For non-negative seconds. */
export function formatDuration(seconds: number): string {
  const m = Math.floor(seconds / 60 + 0.5);
  const h = Math.floor(m / 60);
  const r = m - 60 * h;
  if (h === 0) return `${r}m`;
  if (r === 0) return `${h}h`;
  return `${h}h ${pad2(r)}m`;
}

export function formatMinutes(minutes: number): string {
  return formatDuration(minutes * 60);
}

/** Decimal hours with two decimals and a point; toFixed rounds the exact value, ties away from zero. */
export function formatHours(minutes: number): string {
  return (minutes / 60).toFixed(2);
}

/** "YYYY-MM-DD" of the local calendar day of d. */
export function toDateKey(d: Date): string {
  return `${String(d.getFullYear()).padStart(4, "0")}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

export function todayKey(): string {
  return toDateKey(new Date());
}

function parseKey(key: string): [number, number, number] {
  const [y, m, d] = key.split("-").map(Number);
  return [y ?? NaN, m ?? NaN, d ?? NaN];
}

/**
 * Epoch seconds of local midnight at the start of a calendar day (the day number may
 * overflow into the next month or year). Where midnight falls into a clock-change gap
 * the first instant after the gap counts, where it occurs twice the earlier one: that
 * is how Date resolves local times that do not exist or exist twice.
 */
function localMidnight(year: number, month: number, day: number): number {
  const d = new Date(2000, 0, 1);
  d.setFullYear(year, month - 1, day);
  d.setHours(0, 0, 0, 0);
  return Math.floor(d.getTime() / 1000);
}

/** [start, end) of a local day in epoch seconds: 23 or 25 hours long on clock-change days. */
export function dayBounds(key: string): { start: number; end: number } {
  const [y, m, d] = parseKey(key);
  return { start: localMidnight(y, m, d), end: localMidnight(y, m, d + 1) };
}

/** The date key n days later (earlier for negative n), normalised by the calendar. */
export function shiftDateKey(key: string, n: number): string {
  const [y, m, d] = parseKey(key);
  const date = new Date(2000, 0, 1, 12);
  date.setFullYear(y, m - 1, d + n);
  return toDateKey(date);
}

/** "Today", "Yesterday" or the long British English date without the year. */
export function dayLabel(key: string, today: string = todayKey()): string {
  if (key === today) return "Today";
  if (key === shiftDateKey(today, -1)) return "Yesterday";
  const [y, m, d] = parseKey(key);
  const date = new Date(2000, 0, 1, 12);
  date.setFullYear(y, m - 1, d);
  return date.toLocaleDateString("en-GB", { weekday: "long", day: "numeric", month: "long" });
}

/** x with a comma decimal mark and no-break spaces between groups of three digits. */
export function formatNumberNo(x: number, decimals = 2): string {
  const fixed = x.toFixed(decimals);
  const text = fixed.replace(".", ",");
  if (/e/i.test(fixed)) return text;
  return text.replace(/\B(?=(\d{3})+(?!\d))/g, "\u00a0");
}
