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
  /** Whether any other event changes an occurrence of it. */
  changed: boolean;
  /**
   * Seconds from start to end: DTEND's instant, or DURATION as elapsed time, so
   * that a meeting on a night the clocks change keeps its length.
   */
  length: number;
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
  /** Its jCal, for building. */
  jcal: JCal;
  /** The parser's event, built on first need. */
  built?: Built | null;
  /** Set once known: no occurrence of this series shows at or after this instant. */
  horizon?: number;
}

export interface ParsedFeed {
  ical: ICAL;
  root: IcalComponent;
  events: FeedEvent[];
  /** UID → its RECURRENCE-ID events, for building a series. */
  overrides: Map<string, JCal[]>;
}

/** The properties that pick a day's candidates, the first of each, in one pass. */
interface KeyProperties {
  uid?: JCalProperty;
  "recurrence-id"?: JCalProperty;
  status?: JCalProperty;
  dtstart?: JCalProperty;
  dtend?: JCalProperty;
  duration?: JCalProperty;
  rrule?: JCalProperty;
  rdate?: JCalProperty;
}
const KEY_NAMES = new Set(["uid", "recurrence-id", "status", "dtstart", "dtend", "duration", "rrule", "rdate"]);

function propertiesOf(v: JCal): KeyProperties {
  const found: Record<string, JCalProperty> = {};
  for (const p of v[1]) if (KEY_NAMES.has(p[0]) && !(p[0] in found)) found[p[0]] = p;
  return found;
}

/** Seconds of "YYYY-MM-DDTHH:MM:SS" (Z or not) or "YYYY-MM-DD", read as UTC; NaN otherwise. */
function wallSeconds(value: unknown): number {
  if (typeof value !== "string" || value.length < 10) return NaN;
  // Digits read in place: this runs twice for every event of a feed.
  const n = (at: number, width: number) => {
    let x = 0;
    for (let i = at; i < at + width; i++) {
      const d = value.charCodeAt(i) - 48;
      if (d < 0 || d > 9) return NaN;
      x = x * 10 + d;
    }
    return x;
  };
  const time = value.length >= 19;
  return Date.UTC(n(0, 4), n(5, 2) - 1, n(8, 2), time ? n(11, 2) : 0, time ? n(14, 2) : 0, time ? n(17, 2) : 0) / 1000;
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

function isCancelled(property: JCalProperty | undefined): boolean {
  const status = property?.[3];
  return typeof status === "string" && status.trim().toUpperCase() === "CANCELLED";
}

function latestUntil(v: JCal): number {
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
  const feed: ParsedFeed = { ical, root, events: [], overrides: new Map() };
  const durationSeconds = durationReader(ical);
  jcal[2].forEach((v, order) => {
    if (v[0] !== "vevent") return;
    const p = propertiesOf(v);
    const uid = String(p.uid?.[3] ?? "");
    const override = !!p["recurrence-id"];
    // A moved occurrence is also an event of its own; a cancelled one only hides
    // the occurrence it replaces.
    if (override) feed.overrides.set(uid, [...(feed.overrides.get(uid) ?? []), v]);
    if (isCancelled(p.status)) return;
    const start = p.dtstart;
    if (start?.[2] === "date") return; // all-day events are not meetings
    const wallStart = wallSeconds(start?.[3]);
    const end = p.dtend;
    const duration = p.duration;
    const wallEnd = end ? wallSeconds(end[3]) : duration ? wallStart + durationSeconds(duration[3]) : wallStart;
    const rdate = !!p.rdate;
    const recurs = !override && (!!p.rrule || rdate);
    const wallUntil = !recurs ? wallStart : rdate ? Infinity : latestUntil(v);
    feed.events.push({ order, uid, recurs, rdate, wallStart, wallEnd, wallUntil, jcal: v });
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

function lengthOf(event: IcalEvent): number {
  const start = instantOf(event.startDate);
  if (event.component.hasProperty("dtend")) return instantOf(event.endDate) - start;
  return event.component.hasProperty("duration") ? event.duration.toSeconds() : 0;
}

/** The parser's event (with its moved occurrences for a series), or null when unreadable. */
export function buildEvent(feed: ParsedFeed, item: FeedEvent): Built | null {
  if (item.built !== undefined) return item.built;
  const { ical, root } = feed;
  try {
    const component = new ical.Component(item.jcal, root);
    // Exceptions are always given: left to itself the parser would relate every
    // moved event of the whole feed to every series.
    const exceptions = item.recurs ? (feed.overrides.get(item.uid) ?? []).map((v) => new ical.Component(v, root)) : [];
    const event = new ical.Event(component, { exceptions, strictExceptions: true });
    item.built = { event, moved: movedStarts(exceptions), changed: exceptions.length > 0, length: lengthOf(event) };
  } catch {
    item.built = null;
  }
  return item.built;
}
