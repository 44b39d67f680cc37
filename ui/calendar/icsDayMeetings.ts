// The meetings of one day in a parsed feed.
import { clipMeeting, MAX_MEETINGS, type DayRange } from "./clipMeeting";
import { buildEvent, type Built, type FeedEvent, type IcalTime, type ParsedFeed } from "./icsEvents";
import { instantOf } from "./icsInstant";
import { DAY, dayNumber, occurrenceAt, regularRule, type RegularRule } from "./icsRegularRule";
import type { Meeting } from "../store/types";

/** Occurrence starts walked per series, from its first. */
export const MAX_OCCURRENCES = 5000;
/** One day's reading stops after this long and shows what it found, so no feed can stall the page. */
export const DAY_WORK_MS = 1000;
/** Wall-clock times lie within this of their instants in any zone. */
const MARGIN = DAY;

interface Found {
  meeting: Meeting;
  order: number;
  seq: number;
}

type Clock = () => number;

class DayReading {
  readonly found: Found[] = [];
  constructor(
    readonly feed: ParsedFeed,
    readonly day: DayRange,
  ) {}

  add(item: FeedEvent, start: number, end: number, title: string): void {
    const meeting = clipMeeting(start, end, title, this.day);
    if (meeting) this.found.push({ meeting, order: item.order, seq: this.found.length });
  }

  /** The occurrence unless another event replaces it (that one is read on its own). */
  addOccurrence(item: FeedEvent, { event, moved, changed, length }: Built, occurrence: IcalTime, title: string): void {
    const start = instantOf(occurrence);
    if (moved.has(start)) return;
    // Start and end both of an occurrence that a range change moves.
    const details = changed ? event.getOccurrenceDetails(occurrence) : null;
    if (!details || details.item === event) this.add(item, start, start + length, title);
    else this.add(item, instantOf(details.startDate), instantOf(details.endDate), title);
  }

  /** Outside the day's reach before the event is built: by its wall-clock times, or a known end. */
  outOfReach(item: FeedEvent): boolean {
    const length = item.wallEnd - item.wallStart;
    if (item.wallStart >= this.day.end + MARGIN && !item.rdate) return true;
    if (item.wallUntil + Math.max(length, 0) <= this.day.start - MARGIN) return true;
    return item.horizon !== undefined && item.horizon <= this.day.start;
  }

  /** A series of a regular rule: only the occurrences near the day are made. */
  regular(item: FeedEvent, built: Built, rule: RegularRule, first: IcalTime, title: string): void {
    const length = Math.max(built.length, 0);
    const removed = removedIndices(this.feed, rule, first, built);
    // The walk's bound counts the starts it gives: removed ones move it on.
    let beyond = MAX_OCCURRENCES;
    for (const k of removed) if (k < beyond) beyond++;
    const last = Math.min(rule.count, beyond);
    const lastDay = Math.floor((this.day.end + MARGIN) / DAY);
    for (let k = rule.firstFrom(Math.floor((this.day.start - length - MARGIN) / DAY)); k < last && rule.dayOf(k) <= lastDay; k++) {
      if (removed.has(k)) continue;
      const occurrence = occurrenceAt(this.feed.ical, rule, first, k);
      if (rule.until && occurrence.compare(rule.until) > 0) break;
      this.addOccurrence(item, built, occurrence, title);
    }
  }

  /**
   * Any other series: its occurrences walked in order from the first, at most
   * MAX_OCCURRENCES. Gives false when the time ran out.
   */
  walk(item: FeedEvent, built: Built, title: string, clock: Clock, deadline: number): boolean {
    const it = built.event.iterator();
    // Occurrences that end a day or more before this one are passed over unread.
    const reach = built.length + DAY;
    let lastStart = -Infinity;
    for (let n = 0; n < MAX_OCCURRENCES; n++) {
      if (n % 64 === 0 && clock() > deadline) return false;
      const next = it.next();
      if (!next) break;
      const start = instantOf(next);
      if (start >= this.day.end) return true;
      lastStart = start;
      if (start + reach > this.day.start) this.addOccurrence(item, built, next, title);
    }
    // Ended, or at its bound: nothing of it shows on any later day.
    item.horizon = lastStart + reach;
    return true;
  }
}

/** Indices of the rule's occurrences that its EXDATEs remove. */
function removedIndices(feed: ParsedFeed, rule: RegularRule, first: IcalTime, { event }: Built): Set<number> {
  const removed = new Set<number>();
  for (const property of event.component.getAllProperties("exdate")) {
    for (const value of property.getValues() as IcalTime[]) {
      const near = dayNumber(value);
      for (let k = rule.firstFrom(near - 1); rule.dayOf(k) <= near + 1 && k < rule.count; k++) {
        const occurrence = occurrenceAt(feed.ical, rule, first, k);
        const same = value.isDate ? dayNumber(occurrence) === near : occurrence.compare(value) === 0;
        if (same) removed.add(k);
      }
    }
  }
  return removed;
}

function regularRuleOf(built: Built, first: IcalTime): RegularRule | null {
  const component = built.event.component;
  const rules = component.getAllProperties("rrule");
  if (rules.length !== 1 || component.hasProperty("rdate")) return null;
  return regularRule(rules[0]!.getFirstValue() as Parameters<typeof regularRule>[0], first);
}

/**
 * The day's meetings of a parsed feed: sorted by start (equal starts in the
 * feed's order), at most 50. Each event is read under its own guard; an event
 * that cannot be read is left out.
 */
export function meetingsOfFeed(feed: ParsedFeed, day: DayRange, clock: Clock = () => performance.now()): Meeting[] {
  const deadline = clock() + DAY_WORK_MS;
  const reading = new DayReading(feed, day);
  const walks: [FeedEvent, Built, string][] = [];
  for (const item of feed.events) {
    if (reading.outOfReach(item)) continue;
    try {
      const built = buildEvent(feed, item);
      const start = built?.event.startDate;
      if (!built || !start || start.isDate) continue;
      const title = built.event.summary ?? "";
      if (!item.recurs) {
        const from = instantOf(start);
        reading.add(item, from, from + built.length, title);
        continue;
      }
      const rule = regularRuleOf(built, start);
      if (rule) reading.regular(item, built, rule, start, title);
      else walks.push([item, built, title]);
    } catch {
      // An event that fails to be read is skipped.
    }
  }
  // The walks come last: if the time runs out, only the series that need one go.
  for (const [item, built, title] of walks) {
    try {
      if (!reading.walk(item, built, title, clock, deadline)) break;
    } catch {
      // A series whose walk fails is skipped.
    }
  }
  return reading.found
    .sort((a, b) => a.meeting.start_ts - b.meeting.start_ts || a.order - b.order || a.seq - b.seq)
    .slice(0, MAX_MEETINGS)
    .map((f) => f.meeting);
}
