// Feed fixtures read under the fixed TZ of the test run (npm test runs two zones):
// expected times are absolute instants, or local wall-clock times for floating ones.
import ICAL from "ical.js";
import { describe, expect, it } from "vitest";
import { feed, local, longHistoryFeed, longHistoryPlans, OSLO_VTIMEZONE, plannedOn, utc, vevent } from "../../tests/ui/support/calendar/icsFixtures";
import { prepareFeed } from "./icsEvents";
import { DAY_WORK_MS, meetingsOfFeed } from "./icsDayMeetings";
import { dayBounds, toDateKey } from "../kit/format";

// A clock that stands still: the day's time bound is tested on its own, not by the machine's load.
const still = () => 0;
const meetingsOn = (text: string, date: string) => meetingsOfFeed(prepareFeed(ICAL, text), dayBounds(date), still);
const m = (start_ts: number, end_ts: number, title: string) => ({ start_ts, end_ts, title });

describe("single events", () => {
  it.each([
    [
      "UTC times",
      feed(vevent("UID:1", "DTSTART:20260304T100000Z", "DTEND:20260304T110000Z", "SUMMARY:Standup")),
      [m(utc(2026, 3, 4, 10), utc(2026, 3, 4, 11), "Standup")],
    ],
    [
      "a TZID with its VTIMEZONE",
      feed(OSLO_VTIMEZONE, vevent("UID:1", "DTSTART;TZID=Europe/Oslo:20260304T120000", "DTEND;TZID=Europe/Oslo:20260304T130000", "SUMMARY:Lunch")),
      [m(utc(2026, 3, 4, 11), utc(2026, 3, 4, 12), "Lunch")],
    ],
    [
      "floating times (local wall clock)",
      feed(vevent("UID:1", "DTSTART:20260304T090000", "DTEND:20260304T093000", "SUMMARY:Floating")),
      [m(local(2026, 3, 4, 9), local(2026, 3, 4, 9, 30), "Floating")],
    ],
    [
      "a TZID the feed does not define (local wall clock)",
      feed(vevent("UID:1", "DTSTART;TZID=Nowhere/Else:20260304T140000", "DTEND;TZID=Nowhere/Else:20260304T150000", "SUMMARY:Unknown zone")),
      [m(local(2026, 3, 4, 14), local(2026, 3, 4, 15), "Unknown zone")],
    ],
    [
      "DURATION instead of DTEND, and no summary",
      feed(vevent("UID:1", "DTSTART:20260304T100000Z", "DURATION:PT45M")),
      [m(utc(2026, 3, 4, 10), utc(2026, 3, 4, 10, 45), "Meeting")],
    ],
    [
      "an empty summary",
      feed(vevent("UID:1", "DTSTART:20260304T100000Z", "DTEND:20260304T110000Z", "SUMMARY:")),
      [m(utc(2026, 3, 4, 10), utc(2026, 3, 4, 11), "Meeting")],
    ],
    [
      "neither DTEND nor DURATION (zero length), an all-day event, and one without DTSTART",
      feed(
        vevent("UID:1", "DTSTART:20260304T100000Z", "SUMMARY:Instant"),
        vevent("UID:2", "DTSTART;VALUE=DATE:20260304", "DTEND;VALUE=DATE:20260305", "SUMMARY:Holiday"),
        vevent("UID:3", "DTEND:20260304T110000Z", "SUMMARY:No start"),
        vevent("UID:4", "DTSTART:20260304T120000", "DTEND:20260304T130000", "SUMMARY:Valid"),
      ),
      [m(local(2026, 3, 4, 12), local(2026, 3, 4, 13), "Valid")],
    ],
  ])("%s", (_name, text, expected) => expect(meetingsOn(text, "2026-03-04")).toEqual(expected));

  it("clips events that cross the day's edges", () => {
    const text = feed(
      vevent("UID:1", "DTSTART:20260303T233000", "DTEND:20260304T003000", "SUMMARY:Late"),
      vevent("UID:2", "DTSTART:20260304T233000", "DTEND:20260305T010000", "SUMMARY:Night"),
      vevent("UID:3", "DTSTART:20260303T100000", "DTEND:20260303T110000", "SUMMARY:Yesterday"),
    );
    const day = dayBounds("2026-03-04");
    expect(meetingsOn(text, "2026-03-04")).toEqual([
      m(day.start, local(2026, 3, 4, 0, 30), "Late"),
      m(local(2026, 3, 4, 23, 30), day.end, "Night"),
    ]);
  });

  it("keeps the 50 that start first of 60 on one day, equal starts in feed order", () => {
    const events = Array.from({ length: 60 }, (_, i) => {
      const minute = 59 - i; // the feed lists them latest first
      return vevent(`UID:${i}`, `DTSTART:20260304T10${String(minute).padStart(2, "0")}00Z`, "DURATION:PT5M", `SUMMARY:E${minute}`);
    });
    const ties = [vevent("UID:a", "DTSTART:20260304T100000Z", "DURATION:PT5M", "SUMMARY:tie-a"), vevent("UID:b", "DTSTART:20260304T100000Z", "DURATION:PT5M", "SUMMARY:tie-b")];
    const found = meetingsOn(feed(...events, ...ties), "2026-03-04");
    expect(found).toHaveLength(50);
    expect(found.slice(0, 3).map((x) => x.title)).toEqual(["E0", "tie-a", "tie-b"]);
    expect(found[49].title).toBe("E47");
  });
});

describe("daylight-saving days", () => {
  it("reads a zone's VTIMEZONE on both sides of its change", () => {
    const text = feed(
      OSLO_VTIMEZONE,
      vevent("UID:1", "DTSTART;TZID=Europe/Oslo:20260328T120000", "DTEND;TZID=Europe/Oslo:20260328T130000", "SUMMARY:Before"),
      vevent("UID:2", "DTSTART;TZID=Europe/Oslo:20260329T120000", "DTEND;TZID=Europe/Oslo:20260329T130000", "SUMMARY:After"),
    );
    expect(meetingsOn(text, "2026-03-28")).toEqual([m(utc(2026, 3, 28, 11), utc(2026, 3, 28, 12), "Before")]);
    expect(meetingsOn(text, "2026-03-29")).toEqual([m(utc(2026, 3, 29, 10), utc(2026, 3, 29, 11), "After")]);
  });

  it("a floating all-day-long event fills exactly the local day, 23 hours on the change day", () => {
    // The change day of the zone the run is in: Oslo springs forward on 29 March,
    // Santiago on 6 September (its midnight is skipped).
    const [date, next] = process.env.TZ === "America/Santiago" ? ["20260906", "20260907"] : ["20260329", "20260330"];
    const key = `${date.slice(0, 4)}-${date.slice(4, 6)}-${date.slice(6)}`;
    const text = feed(vevent("UID:1", `DTSTART:${date}T000000`, `DTEND:${next}T000000`, "SUMMARY:Whole day"));
    const day = dayBounds(key);
    expect(meetingsOn(text, key)).toEqual([m(day.start, day.end, "Whole day")]);
    expect(day.end - day.start).toBe(23 * 3600);
  });
});

describe("recurring events", () => {
  const weekly = (...extra: string[]) =>
    vevent("UID:w", "DTSTART:20260204T090000Z", "DTEND:20260204T100000Z", "RRULE:FREQ=WEEKLY", "SUMMARY:Weekly", ...extra);
  // The last occurrence of the UNTIL rows: 4 March, 09:00 to 10:00 UTC.
  const lastAtNine = (title: string) => [m(utc(2026, 3, 4, 9), utc(2026, 3, 4, 10), title)];

  it.each([
    ["a series without end, far from its start", [weekly()], "2027-03-03", [m(utc(2027, 3, 3, 9), utc(2027, 3, 3, 10), "Weekly")]],
    ["an EXDATE on the day", [weekly("EXDATE:20260304T090000Z")], "2026-03-04", []],
    ["an EXDATE on another day", [weekly("EXDATE:20260311T090000Z")], "2026-03-04", [m(utc(2026, 3, 4, 9), utc(2026, 3, 4, 10), "Weekly")]],
    ["an RDATE on an extra day", [weekly("RDATE:20260305T150000Z")], "2026-03-05", [m(utc(2026, 3, 5, 15), utc(2026, 3, 5, 16), "Weekly")]],
    ["a COUNT that ended before the day", [weekly().replace("FREQ=WEEKLY", "FREQ=WEEKLY;COUNT=2")], "2026-03-04", []],
    // An UNTIL that falls on an occurrence keeps that occurrence.
    ["an UNTIL exactly on the day's occurrence", [weekly().replace("FREQ=WEEKLY", "FREQ=WEEKLY;UNTIL=20260304T090000Z")], "2026-03-04", lastAtNine("Weekly")],
    ["an UNTIL in UTC exactly on an occurrence in the series' zone", [OSLO_VTIMEZONE, vevent("UID:o", "DTSTART;TZID=Europe/Oslo:20260225T100000", "DURATION:PT1H", "RRULE:FREQ=DAILY;UNTIL=20260304T090000Z", "SUMMARY:Daily")], "2026-03-04", lastAtNine("Daily")],
    ["an UNTIL exactly on an occurrence of a monthly series (walked by the parser)", [vevent("UID:mo", "DTSTART:20260104T090000Z", "DURATION:PT1H", "RRULE:FREQ=MONTHLY;UNTIL=20260304T090000Z", "SUMMARY:Monthly")], "2026-03-04", lastAtNine("Monthly")],
    [
      "a series in a VTIMEZONE across its change",
      [OSLO_VTIMEZONE, vevent("UID:o", "DTSTART;TZID=Europe/Oslo:20260325T090000", "DURATION:PT1H", "RRULE:FREQ=DAILY", "SUMMARY:Daily")],
      "2026-03-30",
      [m(utc(2026, 3, 30, 7), utc(2026, 3, 30, 8), "Daily")],
    ],
  ])("%s", (_name, parts, date, expected) => expect(meetingsOn(feed(...parts), date)).toEqual(expected));

  it.each([
    ["weekly, by the rule's arithmetic", "20260217T233000", "RRULE:FREQ=WEEKLY;COUNT=3"],
    ["monthly, walked by the parser", "20260103T233000", "RRULE:FREQ=MONTHLY;COUNT=3"],
  ])("%s: its last occurrence, 23:30 to 00:30 on 3-4 March, shows on both days", (_name, start, rule) => {
    // One parsed feed read day after day, as the feed cache keeps it.
    const parsed = prepareFeed(ICAL, feed(vevent("UID:n", `DTSTART:${start}`, "DURATION:PT1H", rule, "SUMMARY:Late")));
    const [first, next] = [dayBounds("2026-03-03"), dayBounds("2026-03-04")];
    expect(meetingsOfFeed(parsed, first, still)).toEqual([m(local(2026, 3, 3, 23, 30), first.end, "Late")]);
    expect(meetingsOfFeed(parsed, next, still)).toEqual([m(next.start, local(2026, 3, 4, 0, 30), "Late")]);
  });

  it("stops after 5,000 occurrences: a daily series begun longer ago shows nothing", () => {
    const series = (start: string) =>
      feed(vevent("UID:d", `DTSTART:${start}T090000Z`, "DURATION:PT30M", "RRULE:FREQ=DAILY", "SUMMARY:Daily"));
    // The 5,000th start, 2012-06-15 + 4,999 days, is on 2026-02-21; 2026-03-04 lies beyond the cap.
    expect(meetingsOn(series("20120615"), "2026-03-04")).toEqual([]);
    expect(meetingsOn(series("20120615"), "2026-02-20")).toEqual([m(utc(2026, 2, 20, 9), utc(2026, 2, 20, 9, 30), "Daily")]);
    expect(meetingsOn(series("20200101"), "2026-03-04")).toHaveLength(1);
    // Starts that EXDATE removes are not walked: three of them move the bound three days on.
    const removed = (extra: string) =>
      feed(vevent("UID:d", "DTSTART:20120615T090000Z", "DURATION:PT30M", "RRULE:FREQ=DAILY", "EXDATE:20120616T090000Z,20120620T090000Z", "EXDATE:20130101T090000Z", extra, "SUMMARY:Daily"));
    expect(meetingsOn(removed("X-NOTE:1"), "2026-02-24")).toEqual([m(utc(2026, 2, 24, 9), utc(2026, 2, 24, 9, 30), "Daily")]);
    expect(meetingsOn(removed("X-NOTE:1"), "2026-02-25")).toEqual([]);
    // Through the parser's walk (an RDATE rules out the arithmetic), whose extra start counts too.
    expect(meetingsOn(removed("RDATE:20100101T090000Z"), "2026-02-23")).toEqual([m(utc(2026, 2, 23, 9), utc(2026, 2, 23, 9, 30), "Daily")]);
    expect(meetingsOn(removed("RDATE:20100101T090000Z"), "2026-02-24")).toEqual([]);
  });

  describe("an occurrence moved by a RECURRENCE-ID event", () => {
    const series = vevent("UID:s", "DTSTART:20260302T090000Z", "DTEND:20260302T100000Z", "RRULE:FREQ=DAILY", "SUMMARY:Sync");
    it("shows once, with its own start and end", () => {
      const text = feed(
        series,
        vevent("UID:s", "RECURRENCE-ID:20260304T090000Z", "DTSTART:20260304T140000Z", "DTEND:20260304T143000Z", "SUMMARY:Sync (moved)"),
      );
      expect(meetingsOn(text, "2026-03-04")).toEqual([m(utc(2026, 3, 4, 14), utc(2026, 3, 4, 14, 30), "Sync (moved)")]);
      expect(meetingsOn(text, "2026-03-05")).toEqual([m(utc(2026, 3, 5, 9), utc(2026, 3, 5, 10), "Sync")]);
    });

    it("moved to another day, leaves its own day and joins the other", () => {
      const text = feed(
        vevent("UID:s", "RECURRENCE-ID:20260304T090000Z", "DTSTART:20260305T150000Z", "DTEND:20260305T160000Z", "SUMMARY:Sync (moved)"),
        series,
      );
      expect(meetingsOn(text, "2026-03-04")).toEqual([]);
      expect(meetingsOn(text, "2026-03-05")).toEqual([
        m(utc(2026, 3, 5, 9), utc(2026, 3, 5, 10), "Sync"),
        m(utc(2026, 3, 5, 15), utc(2026, 3, 5, 16), "Sync (moved)"),
      ]);
    });

    it("belongs only to the series with its UID", () => {
      const other = vevent("UID:t", "DTSTART:20260302T110000Z", "DTEND:20260302T113000Z", "RRULE:FREQ=DAILY", "SUMMARY:Other");
      const text = feed(series, other, vevent("UID:s", "RECURRENCE-ID:20260304T090000Z", "DTSTART:20260304T140000Z", "DTEND:20260304T143000Z", "SUMMARY:Moved"));
      expect(meetingsOn(text, "2026-03-04").map((x) => x.title)).toEqual(["Other", "Moved"]);
    });
  });
});

describe("bad feeds", () => {
  it("a VTIMEZONE without rules costs only what depends on it", () => {
    const broken = "BEGIN:VTIMEZONE\nTZID:Broken/Zone\nEND:VTIMEZONE";
    const text = feed(
      broken,
      vevent("UID:1", "DTSTART;TZID=Broken/Zone:20260304T100000", "DTEND;TZID=Broken/Zone:20260304T110000", "SUMMARY:Broken zone"),
      vevent("UID:2", "DTSTART:20260304T120000Z", "DTEND:20260304T130000Z", "SUMMARY:Fine"),
    );
    const found = meetingsOn(text, "2026-03-04");
    expect(found).toContainEqual(m(utc(2026, 3, 4, 12), utc(2026, 3, 4, 13), "Fine"));
    expect(found.length).toBeLessThanOrEqual(2);
  });

  it.each([
    ["an unknown frequency", "RRULE:FREQ=FORTNIGHTLY;COUNT=x"],
    ["a line that is no property", "this line has no name"],
  ])("one event with %s is left out and the rest show", (_name, line) => {
    const text = feed(
      vevent("UID:1", "DTSTART:20260304T090000Z", "DURATION:PT30M", "SUMMARY:Before"),
      vevent("UID:bad", "DTSTART:20260304T100000Z", "DURATION:PT30M", line, "SUMMARY:Bad"),
      vevent("UID:2", "DTSTART:20260304T110000Z", "DURATION:PT30M", "RRULE:FREQ=DAILY", "SUMMARY:After"),
    );
    expect(meetingsOn(text, "2026-03-04").map((x) => x.title)).toEqual(["Before", "After"]);
  });

  it.each([
    ["empty", ""],
    ["a VCARD", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kari\r\nEND:VCARD\r\n"],
    ["a lone VEVENT", vevent("UID:1", "DTSTART:20260304T090000Z", "SUMMARY:x")],
    ["an HTML page", "<!DOCTYPE html>\n<html><body>Sign in</body></html>\n"],
  ])("a text that is not a calendar (%s) is refused, not read as one without events", (_name, text) => {
    expect(() => prepareFeed(ICAL, text)).toThrow();
  });
});

describe("cancelled meetings", () => {
  const series = vevent("UID:s", "DTSTART:20260302T090000Z", "DURATION:PT1H", "RRULE:FREQ=DAILY", "SUMMARY:Sync");
  it.each([
    ["a cancelled event", [vevent("UID:1", "DTSTART:20260304T100000Z", "DURATION:PT1H", "STATUS:CANCELLED", "SUMMARY:Off")], "2026-03-04", []],
    ["its status in lower case", [vevent("UID:1", "DTSTART:20260304T100000Z", "DURATION:PT1H", "STATUS:cancelled", "SUMMARY:Off")], "2026-03-04", []],
    ["a cancelled series", [series.replace("SUMMARY", "STATUS:CANCELLED\nSUMMARY")], "2026-03-04", []],
    [
      "a cancelled occurrence",
      [series, vevent("UID:s", "RECURRENCE-ID:20260304T090000Z", "DTSTART:20260304T090000Z", "DURATION:PT1H", "STATUS:CANCELLED", "SUMMARY:Sync")],
      "2026-03-04",
      [],
    ],
    [
      "the series on another day than its cancelled occurrence",
      [series, vevent("UID:s", "RECURRENCE-ID:20260304T090000Z", "DTSTART:20260304T090000Z", "DURATION:PT1H", "STATUS:CANCELLED", "SUMMARY:Sync")],
      "2026-03-05",
      [m(utc(2026, 3, 5, 9), utc(2026, 3, 5, 10), "Sync")],
    ],
    [
      "a confirmed event",
      [vevent("UID:1", "DTSTART:20260304T100000Z", "DURATION:PT1H", "STATUS:CONFIRMED", "SUMMARY:On")],
      "2026-03-04",
      [m(utc(2026, 3, 4, 10), utc(2026, 3, 4, 11), "On")],
    ],
  ])("%s", (_name, parts, date, expected) => expect(meetingsOn(feed(...parts), date)).toEqual(expected));
});

describe("a start the clocks skip or repeat, in the feed's zone", () => {
  const oslo = (time: string, ...extra: string[]) =>
    feed(OSLO_VTIMEZONE, vevent("UID:1", `DTSTART;TZID=Europe/Oslo:${time}`, "DURATION:PT30M", "SUMMARY:Night", ...extra));
  it.each([
    ["in the spring-forward gap: the offset before it", oslo("20260329T023000"), utc(2026, 3, 29, 1, 30)],
    ["just before the gap", oslo("20260329T015900"), utc(2026, 3, 29, 0, 59)],
    ["just after the gap", oslo("20260329T030000"), utc(2026, 3, 29, 1)],
    ["twice in the fall-back hour: the first", oslo("20261025T023000"), utc(2026, 10, 25, 0, 30)],
    ["after the fall-back hour", oslo("20261025T030000"), utc(2026, 10, 25, 2)],
    ["a daily series on the day of the gap", oslo("20260320T023000", "RRULE:FREQ=DAILY"), utc(2026, 3, 29, 1, 30)],
    ["a weekly series on the day of the gap", oslo("20260301T023000", "RRULE:FREQ=WEEKLY;BYDAY=SU,WE"), utc(2026, 3, 29, 1, 30)],
  ])("%s", (_name, text, start) => {
    // Read on the local day that holds the instant, in either test zone.
    expect(meetingsOn(text, toDateKey(new Date(start * 1000)))).toEqual([m(start, start + 1800, "Night")]);
  });
});

describe("feeds with years of series", () => {
  const plans = longHistoryPlans(300);
  const parsed = prepareFeed(ICAL, longHistoryFeed(plans));
  const osloClock = new Intl.DateTimeFormat("en-GB", { timeZone: "Europe/Oslo", hour: "2-digit", minute: "2-digit", hourCycle: "h23" });
  const utcClock = new Intl.DateTimeFormat("en-GB", { timeZone: "UTC", hour: "2-digit", minute: "2-digit", hourCycle: "h23" });

  it.each(["2026-03-04", "2026-03-05", "2019-06-12", "2016-02-29", "2026-03-07"])("every meeting of %s shows, at its time", (date) => {
    const expected = plannedOn(plans, date);
    const found = meetingsOfFeed(parsed, dayBounds(date), still);
    expect(found.map((x) => x.title).sort()).toEqual([...expected].sort());
    for (const meeting of found) {
      const plan = plans.find((p) => p.title === meeting.title)!;
      const at = `${String(plan.hour).padStart(2, "0")}:${String(plan.minute).padStart(2, "0")}`;
      expect((plan.utc ? utcClock : osloClock).format(new Date(meeting.start_ts * 1000))).toBe(at);
      expect(meeting.end_ts - meeting.start_ts).toBe(1800);
    }
    if (date === "2026-03-04") expect(expected.length).toBeGreaterThan(30);
  });

  it("a series the walk must read is bounded by time, after single events and regular series", () => {
    const text = feed(
      vevent("UID:m", "DTSTART:20150310T120000Z", "DURATION:PT1H", "RRULE:FREQ=MONTHLY;BYDAY=1WE", "SUMMARY:Monthly"),
      vevent("UID:w", "DTSTART:20150304T090000Z", "DURATION:PT1H", "RRULE:FREQ=WEEKLY", "SUMMARY:Weekly"),
      vevent("UID:1", "DTSTART:20260304T150000Z", "DURATION:PT30M", "SUMMARY:Single"),
    );
    const day = dayBounds("2026-03-04");
    expect(meetingsOfFeed(prepareFeed(ICAL, text), day, still).map((x) => x.title)).toEqual(["Weekly", "Monthly", "Single"]);
    // Every reading of this clock finds more than the whole allowance gone.
    let now = 0;
    const slow = () => (now += DAY_WORK_MS + 1);
    expect(meetingsOfFeed(prepareFeed(ICAL, text), day, slow).map((x) => x.title)).toEqual(["Weekly", "Single"]);
  });
});
