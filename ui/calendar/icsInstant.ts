// The instant of a feed's date-time. A wall-clock time in a feed's own VTIMEZONE
// is read as RFC 5545 reads it: a time that the clocks skip (spring forward) with
// the offset before the gap, a time they pass twice (fall back) as its first
// occurrence. The parser takes the offset after the change in both cases, so its
// zone's change list is read here instead. UTC, floating and undefined-zone times
// are the parser's (floating ones go through the local Date, which reads gaps and
// repeats the same way).
import type ICALModule from "ical.js";

type ICAL = typeof ICALModule;
export type IcalTime = InstanceType<ICAL["Time"]>;
type IcalZone = InstanceType<ICAL["Timezone"]>;

interface Change {
  year: number;
  month: number;
  day: number;
  hour: number;
  minute: number;
  second: number;
  utcOffset: number;
  prevUtcOffset: number;
}

interface ZoneTable {
  /** Unix seconds of each change, ascending, and the offset from it on. */
  at: number[];
  offset: number[];
  /** The offset before the first change. */
  first: number;
  /** Last year the parser has expanded the zone's rules for. */
  covered: number;
}

const tables = new WeakMap<IcalZone, ZoneTable>();

const utcSeconds = (c: Omit<Change, "utcOffset" | "prevUtcOffset">) =>
  Date.UTC(c.year, c.month - 1, c.day, c.hour, c.minute, c.second) / 1000;

/** The zone's changes covering year (the parser expands rules at least five years past it). */
function tableFor(zone: IcalZone, time: IcalTime): ZoneTable {
  const known = tables.get(zone);
  if (known && time.year <= known.covered) return known;
  zone.utcOffset(time);
  const changes = zone.changes as Change[];
  const table: ZoneTable = {
    at: changes.map(utcSeconds),
    offset: changes.map((c) => c.utcOffset),
    first: changes[0]?.prevUtcOffset ?? 0,
    covered: Math.max(time.year + 4, known?.covered ?? 0),
  };
  tables.set(zone, table);
  return table;
}

/** The zone's UTC offset in effect at an instant. */
function offsetAt(table: ZoneTable, instant: number): number {
  let lo = 0;
  let hi = table.at.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (table.at[mid]! <= instant) lo = mid + 1;
    else hi = mid;
  }
  return lo === 0 ? table.first : table.offset[lo - 1]!;
}

function isFeedZone(time: IcalTime): boolean {
  const zone = time.zone;
  return !!zone && zone.tzid !== "UTC" && zone.tzid !== "floating" && Array.isArray(zone.changes) && !!zone.component;
}

/** Unix seconds of a feed time (a date: its start as the parser gives it). */
export function instantOf(time: IcalTime): number {
  if (time.isDate || !isFeedZone(time)) return Math.floor(time.toJSDate().getTime() / 1000);
  const table = tableFor(time.zone!, time);
  const wall = utcSeconds(time);
  // Real zones change at most once within a day, so the offsets a day either side
  // are the only candidates.
  const guess = wall - offsetAt(table, wall);
  const before = offsetAt(table, guess - 86_400);
  const after = offsetAt(table, guess + 86_400);
  const valid = [before, after].filter((o) => offsetAt(table, wall - o) === o);
  if (valid.length === 0) return Math.floor(wall - before);
  return Math.floor(wall - Math.max(...valid));
}
