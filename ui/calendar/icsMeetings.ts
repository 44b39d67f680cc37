// The meetings of one day in the pasted feed.
import { meetingsOfFeed } from "./icsDayMeetings";
import { fetchIcsCalendar } from "./icsFeed";
import { dayBounds } from "../kit/format";
import type { Meeting } from "../store/types";

export async function icsMeetings(address: string, date: string): Promise<Meeting[]> {
  const feed = await fetchIcsCalendar(address.trim());
  if (!feed) return [];
  return meetingsOfFeed(feed, dayBounds(date));
}
