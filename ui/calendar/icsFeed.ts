// iCalendar feeds: fetched at most once per ten minutes per address while they
// answer, the last good copy kept when they stop. The parser loads on first use.
import { deadline, DeadlineError } from "../kit/deadline";
import { boundedText, dropBody, FEED_BODY_LIMIT } from "./boundedBody";
import { feedRequestUrl } from "./feedAddress";
import { prepareFeed, type ParsedFeed } from "./icsEvents";
import { resolveFetch } from "./resolveFetch";

export const FEED_FRESH_MS = 600_000;
/**
 * One read of a feed, answer and body: a real feed of many years comes in seconds,
 * while one trickling a byte at a time would otherwise never end.
 */
export const FEED_READ_MS = 60_000;

interface CachedFeed {
  fetchedAt: number;
  feed: ParsedFeed;
}

/** Address (trimmed, as given) → its last good copy. Lives as long as the page. */
export const icsFeedCache = new Map<string, CachedFeed>();

async function download(address: string): Promise<ParsedFeed | null> {
  const url = feedRequestUrl(address);
  if (!url) return null;
  const limit = deadline(FEED_READ_MS, () => new DeadlineError("the calendar feed took longer than a minute"));
  let text: string;
  try {
    const response = await resolveFetch(FEED_BODY_LIMIT)(url, { signal: limit.signal });
    if (!response.ok) {
      dropBody(response);
      return null;
    }
    text = await boundedText(response, FEED_BODY_LIMIT, "the calendar feed");
  } finally {
    limit.clear();
  }
  const { default: ICAL } = await import("ical.js");
  return prepareFeed(ICAL, text);
}

/** The parsed feed, or null when there is neither a fresh nor an old good copy. */
export async function fetchIcsCalendar(address: string): Promise<ParsedFeed | null> {
  const cached = icsFeedCache.get(address);
  if (cached && Date.now() - cached.fetchedAt < FEED_FRESH_MS) return cached.feed;
  let feed: ParsedFeed | null = null;
  try {
    feed = await download(address);
  } catch {
    feed = null;
  }
  // A failed attempt keeps the old copy and its time, so the next call tries again.
  if (!feed) return cached?.feed ?? null;
  icsFeedCache.set(address, { fetchedAt: Date.now(), feed });
  return feed;
}
