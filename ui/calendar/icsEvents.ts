// A feed's events read once, when it is parsed, and kept with it: each series
// with its own moved occurrences (RECURRENCE-ID) related by UID.
import type ICALModule from "ical.js";

type ICAL = typeof ICALModule;
export type IcalEvent = InstanceType<ICAL["Event"]>;
export type IcalTime = InstanceType<ICAL["Time"]>;

export interface FeedEvent {
  event: IcalEvent;
  /** Starts (Unix seconds) of this series' occurrences that moved events replace. */
  moved: Set<number>;
}

export interface ParsedFeed {
  events: FeedEvent[];
}

function uidOf(component: InstanceType<ICAL["Component"]>): string {
  const uid = component.getFirstPropertyValue("uid");
  return typeof uid === "string" ? uid : "";
}

function movedStarts(exceptions: InstanceType<ICAL["Component"]>[]): Set<number> {
  const starts = new Set<number>();
  for (const v of exceptions) {
    try {
      const id = v.getFirstPropertyValue("recurrence-id") as IcalTime | null;
      if (id) starts.add(Math.floor(id.toJSDate().getTime() / 1000));
    } catch {
      // An unreadable RECURRENCE-ID replaces nothing.
    }
  }
  return starts;
}

/** Parses a whole feed; throws when the text is not iCalendar. */
export function prepareFeed(ical: ICAL, text: string): ParsedFeed {
  const root = new ical.Component(ical.parse(text) as unknown[]);
  const vevents = root.name === "vcalendar" ? root.getAllSubcomponents("vevent") : [];
  const moved = new Map<string, InstanceType<ICAL["Component"]>[]>();
  for (const v of vevents) {
    if (!v.hasProperty("recurrence-id")) continue;
    const list = moved.get(uidOf(v)) ?? [];
    list.push(v);
    moved.set(uidOf(v), list);
  }
  const events: FeedEvent[] = [];
  for (const v of vevents) {
    try {
      // Exceptions are always given: left to itself the parser would relate every
      // moved event of the whole feed to every series.
      const exceptions = v.hasProperty("recurrence-id") ? [] : (moved.get(uidOf(v)) ?? []);
      const event = new ical.Event(v, { exceptions, strictExceptions: true });
      events.push({ event, moved: movedStarts(exceptions) });
    } catch {
      // An event that cannot be read is left out.
    }
  }
  return { events };
}
