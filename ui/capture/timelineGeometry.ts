// Layout of the day timeline: which hours the grid covers and where things sit on it.
// Pure functions over epoch seconds and the machine's local time; no layout reads.
import type { Block } from "./blocks";

export const HOUR_GUTTER_PX = 46;
export const MEETING_LANE_PX = 12;
export const BLOCK_LEFT_PX = 72;
/** An hour needs this much activity to count as busy. */
export const BUSY_HOUR_SECS = 180;
/** The drawing area runs this much below the last hour line, room for its label. */
export const GRID_FOOTER_PX = 24;

const DEFAULT_START_HOUR = 8;
const DEFAULT_END_HOUR = 17;

export interface HourRange {
  start: number;
  /** Exclusive; at most 24. */
  end: number;
}

interface Interval {
  start_ts: number;
  end_ts: number;
}

/**
 * Seconds per local hour of day (0-23) covered by the intervals' envelopes, cut at
 * every local full hour. Zero-length or reversed intervals add nothing.
 */
export function secondsPerHour(intervals: readonly Interval[]): number[] {
  const perHour = new Array<number>(24).fill(0);
  for (const { start_ts, end_ts } of intervals) {
    let t = start_ts;
    while (t < end_ts) {
      const at = new Date(t * 1000);
      const hour = at.getHours();
      at.setMinutes(60, 0, 0); // the next local full hour
      const cut = Math.min(end_ts, Math.max(at.getTime() / 1000, t + 1));
      perHour[hour] += cut - t;
      t = cut;
    }
  }
  return perHour;
}

/**
 * The hours the grid shows: from the first to the last busy hour of the non-idle
 * blocks; when no hour is busy, every hour with any time; with no activity, 8 to 17.
 */
export function busyHours(blocks: readonly Block[]): HourRange {
  const active = blocks.filter((b) => !b.idle);
  if (active.length === 0) return { start: DEFAULT_START_HOUR, end: DEFAULT_END_HOUR };
  const perHour = secondsPerHour(active);
  let hours = hourIndexes(perHour, (s) => s >= BUSY_HOUR_SECS);
  if (hours.length === 0) hours = hourIndexes(perHour, (s) => s > 0);
  if (hours.length === 0) return { start: DEFAULT_START_HOUR, end: DEFAULT_END_HOUR };
  const start = hours[0];
  const end = Math.max(Math.min(hours[hours.length - 1] + 1, 24), start + 1);
  return { start, end };
}

function hourIndexes(perHour: number[], keep: (seconds: number) => boolean): number[] {
  const hours: number[] = [];
  perHour.forEach((s, h) => {
    if (keep(s)) hours.push(h);
  });
  return hours;
}

/** The grid's frame for one day: origin, length and pixel scale. */
export interface GridFrame {
  /** Epoch seconds of the local time start-hour:00 of the day. */
  origin: number;
  hours: number;
  /** Pixels per minute. */
  zoom: number;
}

/** Frame of the grid for a date key "YYYY-MM-DD" and an hour range. */
export function gridFrame(date: string, range: HourRange, zoom: number): GridFrame {
  const [y, m, d] = date.split("-").map(Number);
  const at = new Date(2000, 0, 1);
  at.setFullYear(y, m - 1, d); // setFullYear keeps years below 100 literal
  at.setHours(range.start, 0, 0, 0);
  const origin = Math.floor(at.getTime() / 1000);
  return { origin, hours: range.end - range.start, zoom };
}

export function gridHeight(frame: GridFrame): number {
  return frame.hours * 60 * frame.zoom;
}

/** Vertical position of an instant on the grid. */
export function yOf(frame: GridFrame, t: number): number {
  return ((t - frame.origin) / 60) * frame.zoom;
}

export interface Box {
  top: number;
  height: number;
}

/**
 * Box of an interval on the grid, or null when it lies wholly outside it (ends at or
 * before the origin, or starts at or after the grid's end). The box is at least
 * `minHeight` high and leaves `gap` pixels below it.
 */
function boxOf(frame: GridFrame, item: Interval, minHeight: number, gap: number): Box | null {
  const gridEnd = frame.origin + frame.hours * 3600;
  if (item.end_ts <= frame.origin || item.start_ts >= gridEnd) return null;
  const top = Math.max(0, yOf(frame, item.start_ts));
  const bottom = Math.min(gridHeight(frame), yOf(frame, item.end_ts));
  return { top, height: Math.max(minHeight, bottom - top - gap) };
}

export function blockBox(frame: GridFrame, block: Interval): Box | null {
  return boxOf(frame, block, 5, 1.5);
}

export function meetingBox(frame: GridFrame, meeting: Interval): Box | null {
  return boxOf(frame, meeting, 6, 1);
}

/** How much of a block's content fits in a box of the given height. */
export interface BlockContentLayout {
  /** Whether the header line (icon, name, duration) shows at all. */
  header: boolean;
  iconSize: number;
  headerTop: number;
  /** Whether the top title gets a second line. */
  titleLine: boolean;
}

export function blockContentLayout(height: number, hasTitles: boolean): BlockContentLayout {
  return {
    header: height >= 14,
    iconSize: height >= 26 ? 15 : 11,
    headerTop: height >= 26 ? 3 : height >= 20 ? 1 : 0,
    titleLine: height >= 46 && hasTitles,
  };
}

export interface HourMark {
  label: string;
  y: number;
}

/** One mark per hour from the start to the end hour inclusive ("08:00" … "24:00"). */
export function hourMarks(range: HourRange, zoom: number): HourMark[] {
  const marks: HourMark[] = [];
  for (let h = range.start; h <= range.end; h++) {
    marks.push({ label: `${String(h).padStart(2, "0")}:00`, y: (h - range.start) * 60 * zoom });
  }
  return marks;
}

/** Position of the now line, or null unless the grid shows today and now lies inside it. */
export function nowLineY(frame: GridFrame, isToday: boolean, now: number): number | null {
  if (!isToday) return null;
  const y = yOf(frame, now);
  return y > 0 && y < gridHeight(frame) ? y : null;
}
