// Test helper: small iCalendar texts.

export const OSLO_VTIMEZONE = `BEGIN:VTIMEZONE
TZID:Europe/Oslo
BEGIN:DAYLIGHT
TZOFFSETFROM:+0100
TZOFFSETTO:+0200
TZNAME:CEST
DTSTART:19700329T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU
END:DAYLIGHT
BEGIN:STANDARD
TZOFFSETFROM:+0200
TZOFFSETTO:+0100
TZNAME:CET
DTSTART:19701025T030000
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU
END:STANDARD
END:VTIMEZONE`;

/** A VEVENT from its property lines. */
export const vevent = (...lines: string[]) => ["BEGIN:VEVENT", ...lines, "END:VEVENT"].join("\n");

/** A whole feed, CR LF line ends as served. */
export const feed = (...parts: string[]) =>
  ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//test//EN", ...parts, "END:VCALENDAR", ""].join("\r\n").replace(/\r?\n/g, "\r\n");

/** Unix seconds of a UTC time. */
export const utc = (y: number, mo: number, d: number, h = 0, mi = 0) => Date.UTC(y, mo - 1, d, h, mi) / 1000;
/** Unix seconds of a local wall-clock time. */
export const local = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime() / 1000;

/** One series of a long-history feed, in plain dates (days counted in its own zone). */
export interface SeriesPlan {
  title: string;
  daily: boolean;
  /** First date, "YYYY-MM-DD"; a weekly series falls on this date's weekday. */
  from: string;
  /** Last date on which it may fall (UNTIL), or how many occurrences it has (COUNT). */
  until?: string;
  count?: number;
  hour: number;
  minute: number;
  utc: boolean;
}

const compact = (date: string) => date.replace(/-/g, "");
const dayIndex = (date: string) => Date.parse(`${date}T00:00:00Z`) / 86_400_000;
const isoDate = (index: number) => new Date(index * 86_400_000).toISOString().slice(0, 10);

/**
 * Series as real calendars accumulate them: of every two, one has ended (half by
 * UNTIL, half by COUNT) years ago; the live ones are mostly weekly on a working
 * day, one in twenty daily; they began between 2015 and 2022, in Oslo's zone or UTC.
 */
export function longHistoryPlans(count: number): SeriesPlan[] {
  return Array.from({ length: count }, (_, i) => {
    const ended = i % 2 === 1;
    const daily = ended ? i % 4 === 1 : i % 20 === 0;
    // A Monday in the year, moved on to the series' weekday.
    const monday = dayIndex(`${2015 + (i % 8)}-01-05`) + 7 * (i % 40);
    const from = isoDate(monday + (Math.floor(i / 2) % 5));
    const plan: SeriesPlan = { title: `Series ${i}`, daily, from, hour: 7 + (i % 11), minute: (i % 4) * 15, utc: i % 3 === 0 };
    if (ended && i % 8 < 4) plan.until = isoDate(dayIndex(from) + 365 * (1 + (i % 3)));
    else if (ended) plan.count = 40 + i;
    return plan;
  });
}

/** The feed of the plans: 30-minute meetings. */
export function longHistoryFeed(plans: SeriesPlan[]): string {
  return feed(
    OSLO_VTIMEZONE,
    ...plans.map((p, i) => {
      const time = `T${String(p.hour).padStart(2, "0")}${String(p.minute).padStart(2, "0")}00`;
      const start = p.utc ? `DTSTART:${compact(p.from)}${time}Z` : `DTSTART;TZID=Europe/Oslo:${compact(p.from)}${time}`;
      const end = p.until ? `;UNTIL=${compact(p.until)}T235959Z` : p.count ? `;COUNT=${p.count}` : "";
      return vevent(`UID:series-${i}@test`, start, "DURATION:PT30M", `RRULE:FREQ=${p.daily ? "DAILY" : "WEEKLY"}${end}`, `SUMMARY:${p.title}`);
    }),
  );
}

/** Titles of the plans that meet on a date, in plan order. */
export function plannedOn(plans: SeriesPlan[], date: string): string[] {
  return plans
    .filter((p) => {
      const days = dayIndex(date) - dayIndex(p.from);
      if (days < 0 || (!p.daily && days % 7 !== 0)) return false;
      if (p.until && date > p.until) return false;
      return p.count === undefined || (p.daily ? days : days / 7) < p.count;
    })
    .map((p) => p.title);
}
