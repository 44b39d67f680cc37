import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { feed, utc, vevent } from "../../tests/ui/support/calendar/icsFixtures";
import { json, testNet, testSettings } from "../../tests/ui/support/calendar/testBackend";

vi.mock("../kit/ipcBackend", async () => (await import("../../tests/ui/support/calendar/testBackend")).backendModule);
vi.mock("./resolveFetch", async () => (await import("../../tests/ui/support/calendar/testBackend")).resolveFetchModule);

import { FEED_BODY_LIMIT, GOOGLE_ANSWER_LIMIT } from "./boundedBody";
import { feedRequestUrl } from "./feedAddress";
import { icsFeedCache } from "./icsFeed";
import { meetingsForDate } from "./meetings";
import { dayBounds } from "../kit/format";

const backend = { current: testSettings };
const net = { current: testNet };

const NOW = Date.UTC(2026, 2, 4, 12);
const FEED = "https://calendar.google.com/calendar/ical/me/private-x/basic.ics";
const feedText = feed(vevent("UID:1", "DTSTART:20260304T100000Z", "DTEND:20260304T110000Z", "SUMMARY:From the feed"));
const FROM_FEED = [{ start_ts: utc(2026, 3, 4, 10), end_ts: utc(2026, 3, 4, 11), title: "From the feed" }];
const isFeed = (u: URL) => u.hostname === "calendar.google.com";
const isEvents = (u: URL) => u.pathname === "/calendar/v3/calendars/primary/events";
const isToken = (u: URL) => u.pathname === "/token";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
  net.current.clear();
  icsFeedCache.clear();
  backend.current.reset();
});
afterEach(() => vi.useRealTimers());

const connected = {
  google_refresh_token: "r",
  google_access_token: "tok",
  google_token_expiry: String(NOW + 3_000_000),
  google_client_id: "cid",
};

describe("the Google path", () => {
  it("lists the primary calendar's day with its query in order and keeps timed, live events clipped", async () => {
    const day = dayBounds("2026-03-04");
    const iso = (s: number) => new Date(s * 1000).toISOString();
    net.current.route(isEvents, () =>
      json({
        items: [
          { summary: "Overnight", start: { dateTime: iso(day.start - 1800) }, end: { dateTime: iso(day.start + 1800) } },
          { summary: "Holiday", start: { date: "2026-03-04" }, end: { date: "2026-03-05" } },
          { summary: "Called off", status: "cancelled", start: { dateTime: iso(day.start + 7200) }, end: { dateTime: iso(day.start + 9000) } },
          { start: { dateTime: iso(day.start + 36000) }, end: { dateTime: iso(day.start + 37800) } },
          { summary: "Ends at start", start: { dateTime: iso(day.start - 600) }, end: { dateTime: iso(day.start) } },
          null,
        ],
      }),
    );
    backend.current.reset(connected);
    const found = await meetingsForDate({ ...connected, calendar_ics_url: FEED }, "2026-03-04");
    expect(found).toEqual([
      { start_ts: day.start, end_ts: day.start + 1800, title: "Overnight" },
      { start_ts: day.start + 36000, end_ts: day.start + 37800, title: "Meeting" },
    ]);
    const request = net.current.requests[0];
    expect(request.headers.get("authorization")).toBe("Bearer tok");
    expect([...new URL(request.url).searchParams]).toEqual([
      ["timeMin", iso(day.start)],
      ["timeMax", iso(day.end)],
      ["singleEvents", "true"],
      ["orderBy", "startTime"],
      ["maxResults", "50"],
      ["fields", "items(summary,start,end,status)"],
    ]);
    expect(new URL(request.url).origin).toBe("https://www.googleapis.com");
    expect(net.current.requests).toHaveLength(1); // the feed is not consulted
  });

  it("an empty day from Google is the answer; the feed is not consulted", async () => {
    net.current.route(isEvents, () => json({}));
    net.current.route(isFeed, () => new Response(feedText));
    backend.current.reset(connected);
    expect(await meetingsForDate({ ...connected, calendar_ics_url: FEED }, "2026-03-04")).toEqual([]);
    expect(net.current.requests.some((r) => isFeed(new URL(r.url)))).toBe(false);
  });

  it.each([
    ["no client id (none given, none built in)", { ...connected, google_client_id: " " }, () => json({ items: [] })],
    ["a refused refresh", { google_refresh_token: "r", google_client_id: "cid" }, () => json({ error: "invalid_grant" }, 400)],
    ["an event list that is not a success", connected, () => json({ error: "unauthorized" }, 401)],
  ])("%s falls through to the feed", async (_name, settings, answer) => {
    net.current.route(isEvents, answer);
    net.current.route(isToken, answer);
    net.current.route(isFeed, () => new Response(feedText));
    backend.current.reset(settings);
    expect(await meetingsForDate({ ...settings, calendar_ics_url: FEED }, "2026-03-04")).toEqual(FROM_FEED);
  });

  it("a request that cannot be made fails the read and leaves the feed untried", async () => {
    net.current.route(isEvents, () => Promise.reject(new TypeError("network down")));
    net.current.route(isFeed, () => new Response(feedText));
    backend.current.reset(connected);
    await expect(meetingsForDate({ ...connected, calendar_ics_url: FEED }, "2026-03-04")).rejects.toThrow("network down");
    expect(net.current.requests).toHaveLength(1);
  });

  it("with nothing set up there are no meetings and no requests", async () => {
    expect(await meetingsForDate({ calendar_ics_url: "  " }, "2026-03-04")).toEqual([]);
    expect(net.current.requests).toEqual([]);
  });
});

/**
 * A body that comes in 64 KiB pieces and tells whether it was cancelled. As with
 * the shell's, its end is a message of its own, so it is open until read.
 */
function streamed(text: string, init?: ResponseInit) {
  const bytes = new TextEncoder().encode(text);
  let at = 0;
  let cancelled = false;
  const source = {
    pull(c: ReadableStreamDefaultController<Uint8Array>) {
      if (at >= bytes.length) return c.close();
      c.enqueue(bytes.subarray(at, (at += 65_536)));
    },
    cancel() {
      cancelled = true;
    },
  };
  const body = new ReadableStream<Uint8Array>(source, { highWaterMark: 0 });
  return { response: new Response(body, init), cancelled: () => cancelled };
}

/** Two-byte letters, so that a count of characters stays far below one of bytes. */
const pad = (bytes: number) => "ø".repeat(Math.floor(bytes / 2)) + "x".repeat(bytes % 2);

describe("answers larger than their bound", () => {
  const MOVED = [{ start_ts: utc(2026, 3, 4, 14), end_ts: utc(2026, 3, 4, 15), title: "Moved" }];
  /** A calendar with one meeting that day, padded to exactly `bytes` bytes by an old event. */
  function calendarOf(bytes: number): string {
    const bare = feed(
      vevent("UID:2", "DTSTART:20260304T140000Z", "DTEND:20260304T150000Z", "SUMMARY:Moved"),
      vevent("UID:old", "DTSTART:20200101T100000Z", "DTEND:20200101T110000Z", "DESCRIPTION:"),
    );
    return bare.replace("DESCRIPTION:", `DESCRIPTION:${pad(bytes - new TextEncoder().encode(bare).length)}`);
  }

  it.each([
    ["exactly the bound replaces the old copy", FEED_BODY_LIMIT, MOVED, false],
    ["one byte over the bound is cancelled and keeps the old copy", FEED_BODY_LIMIT + 1, FROM_FEED, true],
  ])("a feed of %s", async (_name, bytes, meetings, cancelled) => {
    const next = streamed(calendarOf(bytes));
    let answer = () => new Response(feedText);
    net.current.route(isFeed, () => answer());
    await meetingsForDate({ calendar_ics_url: FEED }, "2026-03-04");
    answer = () => next.response;
    vi.setSystemTime(NOW + 700_000);
    expect(await meetingsForDate({ calendar_ics_url: FEED }, "2026-03-04")).toEqual(meetings);
    expect(next.cancelled()).toBe(cancelled);
  }, 60_000);

  it.each([
    ["the event list", connected, isEvents, { items: [] }],
    ["a token refresh", { google_refresh_token: "r", google_client_id: "cid" }, isToken, { access_token: "a2" }],
  ])("%s from Google fails the read with a clear message", async (_name, settings, route, answer) => {
    const big = streamed(JSON.stringify({ ...answer, pad: pad(GOOGLE_ANSWER_LIMIT) }));
    net.current.route(route, () => big.response);
    net.current.route(() => true, () => json({ items: [] }));
    backend.current.reset(settings);
    await expect(meetingsForDate(settings, "2026-03-04")).rejects.toThrow("Google's answer is larger than 1 MiB");
    expect(big.cancelled()).toBe(true);
  });

  it.each([
    ["a feed", {}, isFeed, 503],
    ["Google's event list", connected, isEvents, 401],
    ["a token refresh", { google_refresh_token: "r", google_client_id: "cid" }, isToken, 400],
  ])("an answer from %s that is not a success is let go unread", async (_name, settings, route, status) => {
    const refused = streamed(pad(1000), { status });
    net.current.route(route, () => refused.response);
    net.current.route(() => true, () => new Response("", { status: 404 }));
    backend.current.reset(settings);
    await meetingsForDate({ ...settings, calendar_ics_url: FEED }, "2026-03-04");
    expect(refused.cancelled()).toBe(true);
  });
});

describe("the feed path", () => {
  const read = (address = FEED, date = "2026-03-04") => meetingsForDate({ calendar_ics_url: address }, date);

  it("reads the same feed once per ten minutes, for any day", async () => {
    net.current.route(isFeed, () => new Response(feedText));
    expect(await read(` ${FEED} `)).toEqual(FROM_FEED);
    expect(await read(FEED, "2026-03-05")).toEqual([]);
    vi.setSystemTime(NOW + 599_999);
    expect(await read()).toEqual(FROM_FEED);
    expect(net.current.requests).toHaveLength(1);
    vi.setSystemTime(NOW + 600_000);
    await read();
    expect(net.current.requests).toHaveLength(2);
  });

  it.each([
    ["a failing status", () => new Response("busy", { status: 503 })],
    ["a network failure", () => Promise.reject(new TypeError("offline"))],
    ["a body that is not iCalendar", () => new Response("<html>Sign in</html>")],
    ["an empty body", () => new Response("")],
    ["a VCARD", () => new Response("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kari\r\nEND:VCARD\r\n")],
    ["a text that parses with no VCALENDAR", () => new Response(vevent("UID:1", "DTSTART:20260304T100000Z", "SUMMARY:x"))],
  ])("after a good read, %s keeps the last good copy and tries again on the next call", async (_name, bad) => {
    let answer: () => Response | Promise<Response> = () => new Response(feedText);
    net.current.route(isFeed, () => answer());
    await read();
    answer = bad;
    vi.setSystemTime(NOW + 700_000);
    expect(await read()).toEqual(FROM_FEED);
    expect(await read()).toEqual(FROM_FEED);
    expect(net.current.requests).toHaveLength(3);
  });

  it.each([
    ["not iCalendar", "<html><body>Sign in</body></html>"],
    ["empty", ""],
    ["cut short", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20260304T100000Z\r\n"],
    ["a broken zone rule", feed("BEGIN:VTIMEZONE\nTZID:X\nBEGIN:STANDARD\nDTSTART:19700101T000000\nRRULE:FREQ=YEARLY;BYMONTH=13\nEND:STANDARD\nEND:VTIMEZONE")],
  ])("a first read that is %s gives no meetings", async (_name, body) => {
    net.current.route(isFeed, () => new Response(body));
    expect(await read()).toEqual([]);
  });

  it("a 5 MB feed of 10,000 events gives its day's first 50", async () => {
    const events = Array.from({ length: 10_000 }, (_, i) =>
      vevent(`UID:${i}`, `DTSTART:20260304T${String(8 + (i % 10)).padStart(2, "0")}0000Z`, "DURATION:PT30M", `SUMMARY:${"x".repeat(440)}`),
    );
    const body = feed(...events);
    expect(body.length).toBeGreaterThan(5_000_000);
    net.current.route(isFeed, () => new Response(body));
    const found = await read();
    expect(found).toHaveLength(50);
    expect(found.every((x) => x.start_ts === utc(2026, 3, 4, 8))).toBe(true);
  }, 60_000);
});

describe("feed addresses", () => {
  it.each([
    ["webcal://calendar.google.com/calendar/ical/x/basic.ics", "https://calendar.google.com/calendar/ical/x/basic.ics"],
    ["https://p01-caldav.icloud.com/published/2/x", "https://p01-caldav.icloud.com/published/2/x"],
    ["https://outlook.office365.com/owa/calendar/x/calendar.ics", "https://outlook.office365.com/owa/calendar/x/calendar.ics"],
    ["http://127.0.0.1:8791/feed.ics", null],
    ["WEBCAL://calendar.google.com/calendar/ical/x/basic.ics", null],
    [" webcal://calendar.google.com/x", null],
    ["ftp://calendar.google.com/x.ics", null],
    ["file:///etc/passwd", null],
    ["http://calendar.google.com/x.ics", null],
    ["https://calendar.google.com:8443/x.ics", null],
    ["https://evil.example/x.ics", null],
    ["https://icloud.com.evil.example/x", null],
    ["https://user:pw@calendar.google.com/x.ics", null],
    ["https://user@calendar.google.com/x.ics", null],
    ["http://127.0.0.1:8792/feed.ics", null],
    ["not an address", null],
  ])("%s is requested as %s", (address, url) => expect(feedRequestUrl(address)).toBe(url));

  it("a refused address gives no meetings and makes no request", async () => {
    net.current.route(() => true, () => new Response(feedText));
    for (const address of ["https://user:pw@calendar.google.com/x.ics", "https://evil.example/x.ics", "ftp://calendar.google.com/x"]) {
      expect(await meetingsForDate({ calendar_ics_url: address }, "2026-03-04")).toEqual([]);
    }
    expect(net.current.requests).toEqual([]);
  });
});
