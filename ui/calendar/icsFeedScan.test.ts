// What the one pass over a feed's raw text can get wrong: where blocks begin and
// end, which lines are an event's own, folds and case, and that the parser sees
// only the calendar's part and a day's candidates.
import ICAL from "ical.js";
import { describe, expect, it } from "vitest";
import { feed, OSLO_VTIMEZONE, utc, vevent } from "../../tests/ui/support/calendar/icsFixtures";
import { buildEvent, prepareFeed } from "./icsEvents";
import { meetingsOfFeed } from "./icsDayMeetings";
import { scanFeed } from "./icsFeedScan";
import { dayBounds } from "../kit/format";

const still = () => 0;
const titlesOn = (text: string, date: string) => meetingsOfFeed(prepareFeed(ICAL, text), dayBounds(date), still).map((m) => m.title);
const m = (start_ts: number, end_ts: number, title: string) => ({ start_ts, end_ts, title });

// A zone that neither test zone shares, so a time read without it (as floating) shows.
const PLUS_0530 = (tzid = "Test/Plus0530") =>
  ["BEGIN:VTIMEZONE", `TZID:${tzid}`, "BEGIN:STANDARD", "DTSTART:19700101T000000", "TZOFFSETFROM:+0530", "TZOFFSETTO:+0530", "END:STANDARD", "END:VTIMEZONE"].join("\n");

describe("splitting a feed", () => {
  it("takes VTIMEZONEs wherever they stand into the calendar's part, and no other component", () => {
    const text = feed(
      vevent("UID:1", "DTSTART;TZID=Test/Plus0530:20260304T120000", "DURATION:PT1H"),
      "BEGIN:VTODO\nUID:todo\nSUMMARY:Not a meeting\nEND:VTODO",
      PLUS_0530(),
    );
    const scanned = scanFeed(text);
    expect(scanned.events.map((e) => e.uid)).toEqual(["1"]);
    const root = new ICAL.Component(ICAL.parse(scanned.calendar) as unknown[]);
    expect(root.getAllSubcomponents().map((c) => c.name)).toEqual(["vtimezone"]);
    expect(root.getFirstPropertyValue("prodid")).toBe("-//test//EN");
    expect(meetingsOfFeed(prepareFeed(ICAL, text), dayBounds("2026-03-04"), still)).toEqual([m(utc(2026, 3, 4, 6, 30), utc(2026, 3, 4, 7, 30), "Meeting")]);
  });

  it("reads only an event's own lines, not those of a VALARM in it", () => {
    const alarm = ["BEGIN:VALARM", "UID:alarm", "DURATION:PT5M", "STATUS:CANCELLED", "RRULE:FREQ=DAILY", "END:VALARM"].join("\n");
    const [event] = scanFeed(feed(vevent("DTSTART:20260304T100000Z", alarm, "UID:1", "DURATION:PT1H"))).events;
    expect(event).toMatchObject({ uid: "1", duration: "PT1H", rrules: [] });
    expect(event!.cancelled).toBeUndefined();
  });

  it("ends an event at its END:VEVENT even when a component in it is left open, and reads the next", () => {
    const text = feed(
      vevent("UID:open", "DTSTART:20260304T090000Z", "DURATION:PT30M", "BEGIN:VALARM", "TRIGGER:-PT5M", "SUMMARY:Open alarm"),
      vevent("UID:2", "DTSTART:20260304T100000Z", "DURATION:PT30M", "SUMMARY:Next"),
    );
    expect(scanFeed(text).events.map((e) => e.uid)).toEqual(["open", "2"]);
    expect(titlesOn(text, "2026-03-04")).toEqual(["Next"]);
  });

  it.each([
    ["two calendars one after the other", feed(vevent("UID:1", "DTSTART:20260304T100000Z")) + feed()],
    ["a property before the calendar", "X-NOTE:hello\r\n" + feed()],
    ["a feed cut short inside an event", feed(vevent("UID:1", "DTSTART:20260304T100000Z")).replace(/END:VEVENT[\s\S]*$/, "")],
    ["END:VCALENDAR inside an open event", feed(vevent("UID:1", "DTSTART:20260304T100000Z").replace("END:VEVENT", ""))],
    ["a zone after the events that does not parse", feed(vevent("UID:1", "DTSTART:20260304T100000Z"), "BEGIN:VTIMEZONE\nTZID:X\nbroken line\nEND:VTIMEZONE")],
  ])("refuses %s", (_name, text) => expect(() => prepareFeed(ICAL, text)).toThrow());
});

describe("raw lines as a calendar service writes them", () => {
  const day = "2026-03-04";
  const series = vevent("UID:s", "DTSTART:20260302T090000Z", "DURATION:PT1H", "RRULE:FREQ=DAILY", "SUMMARY:Sync");
  it.each([
    ["a status folded in its word", [vevent("UID:1", "DTSTART:20260304T100000Z", "DURATION:PT1H", "STATUS:CANCEL\n LED", "SUMMARY:Off")], []],
    ["a status after a quoted parameter holding ':'", [vevent("UID:1", "DTSTART:20260304T100000Z", "DURATION:PT1H", 'STATUS;X-REASON="moved: see mail":CANCELLED', "SUMMARY:Off")], []],
    [
      "a RECURRENCE-ID in lower case and a folded UID",
      [series, vevent("uid:\n s", "recurrence-id:20260304T090000Z", "dtstart:20260304T140000Z", "duration:PT1H", "summary:Moved")],
      ["Moved"],
    ],
    [
      "a RECURRENCE-ID folded in its name",
      [series, vevent("UID:s", "RECURRENCE-\n ID:20260304T090000Z", "DTSTART:20260304T140000Z", "DURATION:PT1H", "SUMMARY:Moved")],
      ["Moved"],
    ],
    ["an all-day start whose VALUE is in lower case", [vevent("UID:1", "DTSTART;value=date:20260304", "SUMMARY:Holiday")], []],
  ])("%s", (_name, parts, expected) => expect(titlesOn(feed(...parts), day)).toEqual(expected));

  it("reads a feed whose names, parameter names and components are all in lower case", () => {
    const text = feed(OSLO_VTIMEZONE, vevent("UID:1", "DTSTART;TZID=Europe/Oslo:20260304T120000", "DTEND;TZID=Europe/Oslo:20260304T130000", "SUMMARY:Lunch"))
      .replace(/^[^:;\r\n]+/gm, (name) => name.toLowerCase())
      .replace(/;TZID=/g, ";tzid=")
      .replace(/^(begin|end):(\w+)/gm, (_line, name: string, component: string) => `${name}:${component.toLowerCase()}`);
    expect(text).toContain("begin:vevent\r\nuid:1\r\ndtstart;tzid=Europe/Oslo:");
    expect(meetingsOfFeed(prepareFeed(ICAL, text), dayBounds(day), still)).toEqual([m(utc(2026, 3, 4, 11), utc(2026, 3, 4, 12), "Lunch")]);
  });

  it("reads a zone named in quotes with ':' and ';' in the name", () => {
    const text = feed(PLUS_0530("Custom: A\\;B"), vevent("UID:1", 'DTSTART;TZID="Custom: A;B":20260304T120000', "DURATION:PT1H", "SUMMARY:Quoted"));
    expect(meetingsOfFeed(prepareFeed(ICAL, text), dayBounds(day), still)).toEqual([m(utc(2026, 3, 4, 6, 30), utc(2026, 3, 4, 7, 30), "Quoted")]);
  });

  it("reads LF, CR LF and a byte-order mark alike", () => {
    const text = feed(series, vevent("UID:1", "DTSTART:20260304T120000Z", "DURATION:PT1H", "SUMMARY:Single"));
    const expected = meetingsOfFeed(prepareFeed(ICAL, text), dayBounds(day), still);
    expect(expected.map((x) => x.title)).toEqual(["Sync", "Single"]);
    for (const variant of [text.replace(/\r\n/g, "\n"), `\uFEFF${text}`]) {
      expect(meetingsOfFeed(prepareFeed(ICAL, variant), dayBounds(day), still)).toEqual(expected);
    }
  });
});

describe("parsing only what a day needs", () => {
  /** ICAL whose parse records each text it is given. */
  function countingParser() {
    const texts: string[] = [];
    const ical: typeof ICAL = { ...ICAL, parse: ((text: string) => (texts.push(text), ICAL.parse(text))) as typeof ICAL.parse };
    return { ical, texts };
  }

  it("parses the calendar's part, then each candidate's block once, and nothing again on a day read before", () => {
    const { ical, texts } = countingParser();
    const parsed = prepareFeed(
      ical,
      feed(
        OSLO_VTIMEZONE,
        vevent("UID:far", "DTSTART:20250101T100000Z", "DURATION:PT1H", "SUMMARY:Far"),
        vevent("UID:near", "DTSTART:20260304T100000Z", "DURATION:PT1H", "SUMMARY:Near"),
        vevent("UID:s", "DTSTART:20260302T080000Z", "DURATION:PT1H", "RRULE:FREQ=DAILY;COUNT=5", "SUMMARY:Series"),
        vevent("UID:s", "RECURRENCE-ID:20260304T080000Z", "DTSTART:20260304T120000Z", "DURATION:PT1H", "SUMMARY:Moved"),
        vevent("UID:bad", "DTSTART:20260301T100000Z", "DURATION:PT1H", "RRULE:FREQ=DAILY", "no name here", "SUMMARY:Bad"),
      ),
    );
    expect(texts).toHaveLength(1);
    expect(texts[0]).not.toContain("VEVENT");
    const read = (date: string) => meetingsOfFeed(parsed, dayBounds(date), still).map((x) => x.title);
    expect(read("2026-03-04")).toEqual(["Near", "Moved"]);
    // The moved occurrence is its series' exception and an event of its own: one parse for both.
    expect(texts.slice(1).map((t) => /SUMMARY:(\w+)/.exec(t)?.[1]).sort()).toEqual(["Bad", "Moved", "Near", "Series"]);
    // The series that does not parse is a candidate of every later day, and is not parsed again.
    expect(read("2026-03-05")).toEqual(["Series"]);
    expect(read("2026-03-04")).toEqual(["Near", "Moved"]);
    expect(texts).toHaveLength(5);
    expect(buildEvent(parsed, parsed.events.find((e) => e.uid === "bad")!)).toBeNull();
  });

  it("leaves out an event whose block does not parse though its start reads, and keeps its neighbours and its moved occurrence", () => {
    const text = feed(
      vevent("UID:s", "DTSTART:20260302T090000Z", "DURATION:PT1H", "RRULE:FREQ=DAILY", "ATTENDEE;CN=\"unclosed:mailto:a@x", "SUMMARY:Broken series"),
      vevent("UID:s", "RECURRENCE-ID:20260304T090000Z", "DTSTART:20260304T150000Z", "DURATION:PT1H", "SUMMARY:Moved"),
      vevent("UID:1", "DTSTART:20260304T100000Z", "DURATION:PT1H", "SUMMARY:Fine"),
    );
    expect(scanFeed(text).events[0]).toMatchObject({ uid: "s", wallStart: utc(2026, 3, 2, 9), rrules: ["FREQ=DAILY"] });
    expect(titlesOn(text, "2026-03-04")).toEqual(["Fine", "Moved"]);
    expect(titlesOn(text, "2026-03-05")).toEqual([]);
    expect(titlesOn(text.replace('"unclosed', '"closed"'), "2026-03-05")).toEqual(["Broken series"]);
  });
});
