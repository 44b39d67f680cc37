// A feed's events, read once when it is fetched and kept with it. Only what picks
// a day's candidates is read from every event's raw lines (its wall-clock times,
// whether it recurs, is cancelled or moves an occurrence); the parser reads an
// event's text and builds its event only for the candidates of a day asked for,
// once, and keeps them.
import type ICALModule from "ical.js";
import { scanFeed, type RawEvent } from "./icsFeedScan";
import { instantOf, type IcalTime } from "./icsInstant";
import { wallSeconds } from "./icsWallTime";

type ICAL = typeof ICALModule;
export type IcalEvent = InstanceType<ICAL["Event"]>;
export type IcalComponent = InstanceType<ICAL["Component"]>;
export type { IcalTime };

type JCal = [string, unknown[], JCal[]];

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

/** A VEVENT's text in the feed, parsed on first need: absent = not yet, null = it does not parse. */
export interface EventBlock {
  from: number;
  to: number;
  jcal?: JCal | null;
}

export interface FeedEvent extends EventBlock {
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
  /** The feed's text, which the blocks point into. */
  text: string;
  /** The calendar with its zones (and no events): the parent of every built event. */
  root: IcalComponent;
  events: FeedEvent[];
  /** UID → its RECURRENCE-ID events, for building a series. */
  overrides: Map<string, EventBlock[]>;
}

/** Seconds of a DURATION text; a feed has few distinct ones, so each is read once. */
function durationReader(ical: ICAL): (value: string | null) => number {
  const known = new Map<string, number>();
  return (value) => {
    if (value === null) return NaN;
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

const UNTIL = /(?:^|;)UNTIL=([^;]*)/gi;

/** A rule's UNTIL as the parser reads it (the last one given), Infinity without. */
function ruleUntil(rule: string): number {
  let until: string | undefined;
  for (const m of rule.matchAll(UNTIL)) until = m[1];
  const seconds = until === undefined ? NaN : wallSeconds(until);
  return Number.isFinite(seconds) ? seconds : Infinity;
}

function latestUntil(rules: string[]): number {
  let latest = -Infinity;
  for (const rule of rules) latest = Math.max(latest, ruleUntil(rule));
  return latest;
}

/** A live, timed event's candidate fields (all-day events are not meetings, so never one). */
function feedEvent(raw: RawEvent, order: number, uid: string, durationSeconds: (value: string | null) => number): FeedEvent {
  const { wallStart, duration, rdate } = raw;
  const wallEnd = raw.wallEnd ?? (duration !== undefined ? wallStart + durationSeconds(duration) : wallStart);
  const recurs = !raw.recurrenceId && (raw.rrules.length > 0 || rdate);
  const wallUntil = !recurs ? wallStart : rdate ? Infinity : latestUntil(raw.rrules);
  return { from: raw.from, to: raw.to, order, uid, recurs, rdate, wallStart, wallEnd, wallUntil };
}

/** The calendar's own part as the parser's root; throws when it does not parse. */
function rootOf(ical: ICAL, calendar: string): IcalComponent {
  const jcal = ical.parse(calendar) as JCal;
  if (!Array.isArray(jcal) || jcal[0] !== "vcalendar") throw new Error("not a calendar");
  return new ical.Component(jcal);
}

/**
 * Reads a whole feed's text; throws when it is not a calendar (no VCALENDAR at
 * its root, or its own part or zones do not parse). Events are only split off
 * here; one whose text does not parse is left out when a day first asks for it.
 */
export function prepareFeed(ical: ICAL, text: string): ParsedFeed {
  const scanned = scanFeed(text);
  const feed: ParsedFeed = { ical, text, root: rootOf(ical, scanned.calendar), events: [], overrides: new Map() };
  const durationSeconds = durationReader(ical);
  scanned.events.forEach((raw, order) => {
    const uid = raw.uid ?? "";
    const item = raw.cancelled || raw.allDay ? null : feedEvent(raw, order, uid, durationSeconds);
    // A moved occurrence is also an event of its own (the two share its block and
    // its parse); a cancelled one only hides the occurrence it replaces.
    if (raw.recurrenceId) {
      const block = item ?? { from: raw.from, to: raw.to };
      const known = feed.overrides.get(uid);
      if (known) known.push(block);
      else feed.overrides.set(uid, [block]);
    }
    if (item) feed.events.push(item);
  });
  return feed;
}

/** A block's jCal, parsed once; null when it does not parse as one VEVENT. */
function jcalOf(feed: ParsedFeed, block: EventBlock): JCal | null {
  if (block.jcal !== undefined) return block.jcal;
  try {
    const jcal = feed.ical.parse(feed.text.slice(block.from, block.to)) as JCal;
    block.jcal = Array.isArray(jcal) && jcal[0] === "vevent" ? jcal : null;
  } catch {
    block.jcal = null;
  }
  return block.jcal;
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
    const jcal = jcalOf(feed, item);
    if (!jcal) return (item.built = null);
    const component = new ical.Component(jcal, root);
    // Exceptions are always given: left to itself the parser would relate every
    // moved event of the whole feed to every series. One that does not parse replaces nothing.
    const exceptions: IcalComponent[] = [];
    for (const block of item.recurs ? (feed.overrides.get(item.uid) ?? []) : []) {
      const v = jcalOf(feed, block);
      if (v) exceptions.push(new ical.Component(v, root));
    }
    const event = new ical.Event(component, { exceptions, strictExceptions: true });
    item.built = { event, moved: movedStarts(exceptions), changed: exceptions.length > 0, length: lengthOf(event) };
  } catch {
    item.built = null;
  }
  return item.built;
}
