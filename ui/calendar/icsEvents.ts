// A feed's events, read once when it is parsed and kept with it. Only what picks
// a day's candidates is read from every event (its wall-clock times, whether it
// recurs, is cancelled or moves an occurrence); the parser's event is built only
// for the candidates of a day asked for, once, and kept.
import type ICALModule from "ical.js";
import { instantOf, type IcalTime } from "./icsInstant";

type ICAL = typeof ICALModule;
export type IcalEvent = InstanceType<ICAL["Event"]>;
export type IcalComponent = InstanceType<ICAL["Component"]>;
export type { IcalTime };

type JCalProperty = [string, Record<string, unknown>, string, ...unknown[]];
type JCal = [string, JCalProperty[], JCal[]];

/** Built events: absent = not yet built; null = unreadable, left out. */
export interface Built {
  event: IcalEvent;
  /** Starts (Unix seconds) of this series' occurrences that other events replace. */
  moved: Set<number>;
}

export interface FeedEvent {
  /** Position in the feed (ties in start keep the feed's order). */
  order: number;
  uid: string;
  recurs: boolean;
  /** Has RDATE: extra starts may come before the first. */
  rdate: boolean;
  /**
   * Start and end as wall-clock times read as UTC, seconds: within a day of the
   * real instants whatever the zone. NaN when unreadable (then always a candidate).
   */
  wallStart: number;
  wallEnd: number;
  /** Latest wall-clock UNTIL of its rules, Infinity when any may run on. */
  wallUntil: number;
  /** The parser's event, built on first need. */
  built?: Built | null;
  /** Set once known: no occurrence of this series shows at or after this instant. */
  horizon?: number;
}

export interface ParsedFeed {
  ical: ICAL;
  root: IcalComponent;
  events: FeedEvent[];
  /** Every VEVENT's jCal, and the UID → RECURRENCE-ID events map, for building. */
  jcal: Map<FeedEvent, JCal>;
  overrides: Map<string, JCal[]>;
}

const prop = (v: JCal, name: string) => v[1].find((p) => p[0] === name);

/** Seconds of "YYYY-MM-DDTHH:MM:SS" (Z or not) or "YYYY-MM-DD", read as UTC; NaN otherwise. */
function wallSeconds(value: unknown): number {
  if (typeof value !== "string") return NaN;
  const n = (from: number, to: number) => (value.length >= to ? Number(value.slice(from, to)) : 0);
  return Date.UTC(n(0, 4), n(5, 7) - 1, n(8, 10), n(11, 13), n(14, 16), n(17, 19)) / 1000;
}

/** Seconds of a DURATION text; a feed has few distinct ones, so each is read once. */
function durationReader(ical: ICAL): (value: unknown) => number {
  const known = new Map<string, number>();
  return (value) => {
    if (typeof value !== "string") return NaN;
    let seconds = known.get(value);
    if (seconds === undefined) {
      try {
        seconds = ical.Duration.fromString(value).toSeconds();
      } catch {
        seconds = NaN;
      }
      known.set(value, seconds);
    }
    return seconds;
  };
}

function isCancelled(v: JCal): boolean {
  const status = prop(v, "status")?.[3];
  return typeof status === "string" && status.trim().toUpperCase() === "CANCELLED";
}

function latestUntil(v: JCal): number {
  if (prop(v, "rdate")) return Infinity;
  let latest = -Infinity;
  for (const p of v[1]) {
    if (p[0] !== "rrule") continue;
    const until = (p[3] as { until?: unknown } | undefined)?.until;
    const seconds = wallSeconds(until);
    if (!Number.isFinite(seconds)) return Infinity;
    latest = Math.max(latest, seconds);
  }
  return latest;
}

/**
 * The feed's jCal. A feed in which some event does not parse is parsed again
 * event by event, and the events that do not parse are left out.
 */
function parseCalendar(ical: ICAL, text: string): JCal {
  let whole: unknown;
  try {
    whole = ical.parse(text);
  } catch {
    whole = parseEventByEvent(ical, text);
  }
  if (!Array.isArray(whole) || whole[0] !== "vcalendar") throw new Error("not a calendar");
  return whole as JCal;
}

const BEGIN_EVENT = /^BEGIN:VEVENT\s*$/i;
const END_EVENT = /^END:VEVENT\s*$/i;

function parseEventByEvent(ical: ICAL, text: string): JCal {
  const rest: string[] = [];
  const events: string[][] = [];
  let current: string[] | null = null;
  for (const line of text.split(/\r?\n/)) {
    if (!current && BEGIN_EVENT.test(line)) current = [];
    if (current) current.push(line);
    else rest.push(line);
    if (current && END_EVENT.test(line)) {
      events.push(current);
      current = null;
    }
  }
  const calendar = ical.parse(rest.join("\r\n")) as JCal;
  if (!Array.isArray(calendar) || calendar[0] !== "vcalendar") throw new Error("not a calendar");
  for (const lines of events) {
    try {
      const event = ical.parse(lines.join("\r\n")) as JCal;
      if (event[0] === "vevent") calendar[2].push(event);
    } catch {
      // An event that does not parse is left out; the others stay.
    }
  }
  return calendar;
}

/** Reads a whole feed's text; throws when it is not a calendar (no VCALENDAR at its root). */
export function prepareFeed(ical: ICAL, text: string): ParsedFeed {
  const jcal = parseCalendar(ical, text);
  const root = new ical.Component(jcal);
  const feed: ParsedFeed = { ical, root, events: [], jcal: new Map(), overrides: new Map() };
  const durationSeconds = durationReader(ical);
  jcal[2].forEach((v, order) => {
    if (v[0] !== "vevent") return;
    const uid = String(prop(v, "uid")?.[3] ?? "");
    // A moved occurrence is also an event of its own; a cancelled one only hides
    // the occurrence it replaces.
    if (prop(v, "recurrence-id")) feed.overrides.set(uid, [...(feed.overrides.get(uid) ?? []), v]);
    if (isCancelled(v)) return;
    const start = prop(v, "dtstart");
    if (start?.[2] === "date") return; // all-day events are not meetings
    const wallStart = wallSeconds(start?.[3]);
    const end = prop(v, "dtend");
    const duration = prop(v, "duration");
    const wallEnd = end ? wallSeconds(end[3]) : duration ? wallStart + durationSeconds(duration[3]) : wallStart;
    const recurs = !prop(v, "recurrence-id") && (!!prop(v, "rrule") || !!prop(v, "rdate"));
    const event: FeedEvent = { order, uid, recurs, rdate: !!prop(v, "rdate"), wallStart, wallEnd, wallUntil: recurs ? latestUntil(v) : wallStart };
    feed.events.push(event);
    feed.jcal.set(event, v);
  });
  return feed;
}

function movedStarts(exceptions: IcalComponent[]): Set<number> {
  const starts = new Set<number>();
  for (const v of exceptions) {
    try {
      const id = v.getFirstPropertyValue("recurrence-id") as IcalTime | null;
      if (id) starts.add(instantOf(id));
    } catch {
      // An unreadable RECURRENCE-ID replaces nothing.
    }
  }
  return starts;
}

/** The parser's event (with its moved occurrences for a series), or null when unreadable. */
export function buildEvent(feed: ParsedFeed, item: FeedEvent): Built | null {
  if (item.built !== undefined) return item.built;
  const { ical, root } = feed;
  try {
    const component = new ical.Component(feed.jcal.get(item)!, root);
    // Exceptions are always given: left to itself the parser would relate every
    // moved event of the whole feed to every series.
    const exceptions = item.recurs ? (feed.overrides.get(item.uid) ?? []).map((v) => new ical.Component(v, root)) : [];
    const event = new ical.Event(component, { exceptions, strictExceptions: true });
    item.built = { event, moved: movedStarts(exceptions) };
  } catch {
    item.built = null;
  }
  return item.built;
}
