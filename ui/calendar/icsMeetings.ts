// The meetings of one day in a parsed feed.
import { clipMeeting, MAX_MEETINGS, type DayRange } from "./clipMeeting";
import { fetchIcsCalendar } from "./icsFeed";
import type { FeedEvent, IcalTime, ParsedFeed } from "./icsEvents";
import { dayBounds } from "../shell/format";
import type { Meeting } from "../store/types";

/** Occurrences walked per series, from its first. */
export const MAX_OCCURRENCES = 5000;
/** Occurrences walked per day over all series, so no feed can stall the page. */
export const OCCURRENCE_BUDGET = 20_000;

const secondsOf = (t: IcalTime) => Math.floor(t.toJSDate().getTime() / 1000);

interface Budget {
  left: number;
}

function walkSeries({ event, moved }: FeedEvent, day: DayRange, title: string, budget: Budget, out: Meeting[]): void {
  const it = event.iterator();
  // Occurrences that end a day or more before this one are passed over unread.
  const reach = event.duration.toSeconds() + 86_400;
  for (let n = 0; n < MAX_OCCURRENCES && budget.left > 0; n++, budget.left--) {
    const next = it.next();
    if (!next) return;
    const start = secondsOf(next);
    if (start >= day.end) return;
    // A moved occurrence is its own event in the feed, read there with its own times.
    if (moved.has(start) || start + reach <= day.start) continue;
    // Start and end both of this occurrence (a range change moves both).
    const details = event.getOccurrenceDetails(next);
    const meeting = clipMeeting(secondsOf(details.startDate), secondsOf(details.endDate), title, day);
    if (meeting) out.push(meeting);
  }
}

/** The day's meetings of a parsed feed: sorted by start, at most 50. */
export function meetingsOfFeed(feed: ParsedFeed, day: DayRange): Meeting[] {
  const found: Meeting[] = [];
  const budget: Budget = { left: OCCURRENCE_BUDGET };
  for (const item of feed.events) {
    const { event } = item;
    try {
      const start = event.startDate;
      if (!start || start.isDate) continue;
      const title = event.summary ?? "";
      if (event.isRecurring()) {
        walkSeries(item, day, title, budget, found);
      } else {
        const meeting = clipMeeting(secondsOf(start), secondsOf(event.endDate), title, day);
        if (meeting) found.push(meeting);
      }
    } catch {
      // An event that fails to be read is skipped.
    }
  }
  // Array sort is stable: equal starts keep the feed's order.
  return found.sort((a, b) => a.start_ts - b.start_ts).slice(0, MAX_MEETINGS);
}

export async function icsMeetings(address: string, date: string): Promise<Meeting[]> {
  const feed = await fetchIcsCalendar(address.trim());
  if (!feed) return [];
  return meetingsOfFeed(feed, dayBounds(date));
}
