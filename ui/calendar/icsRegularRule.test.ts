// The arithmetic must give exactly the parser's own walk, for every rule it takes.
import ICAL from "ical.js";
import { describe, expect, it } from "vitest";
import { feed, OSLO_VTIMEZONE, vevent } from "../../tests/ui/support/calendar/icsFixtures";
import { dayNumber, occurrenceAt, regularRule } from "./icsRegularRule";

function series(start: string, rule: string) {
  const root = new ICAL.Component(ICAL.parse(feed(OSLO_VTIMEZONE, vevent("UID:1", start, "DURATION:PT1H", rule))) as unknown[]);
  const event = new ICAL.Event(root.getFirstSubcomponent("vevent")!);
  return { event, recur: event.component.getFirstPropertyValue("rrule") as InstanceType<typeof ICAL.Recur> };
}

const wall = (t: InstanceType<typeof ICAL.Time>) => `${t.toString()} ${t.zone?.tzid}`;

describe("regular rules", () => {
  it.each([
    ["DTSTART;TZID=Europe/Oslo:20150105T090000", "RRULE:FREQ=DAILY"],
    ["DTSTART:20150107T073000Z", "RRULE:FREQ=DAILY;INTERVAL=3;COUNT=500"],
    ["DTSTART;TZID=Europe/Oslo:20260301T023000", "RRULE:FREQ=DAILY;UNTIL=20270101T000000Z"],
    ["DTSTART;TZID=Europe/Oslo:20150108T100000", "RRULE:FREQ=WEEKLY"],
    ["DTSTART;TZID=Europe/Oslo:20150108T100000", "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH"],
    ["DTSTART:20150106T150000Z", "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"],
    ["DTSTART:20150111T150000Z", "RRULE:FREQ=WEEKLY;INTERVAL=3;BYDAY=SU,WE,SA;WKST=SU"],
    ["DTSTART:20150111T150000Z", "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,TU;WKST=MO"],
    ["DTSTART:20150110T080000", "RRULE:FREQ=WEEKLY;INTERVAL=4;BYDAY=SA,FR"],
  ])("%s %s: the parser's occurrences, and each one's index", (start, text) => {
    const { event, recur } = series(start, text);
    const rule = regularRule(recur, event.startDate)!;
    expect(rule).not.toBeNull();
    const it = event.iterator();
    for (let k = 0; k < 700; k++) {
      const next = it.next();
      if (!next) {
        // Ended where its COUNT or UNTIL says.
        const beyond = rule.until ? occurrenceAt(ICAL, rule, event.startDate, k).compare(rule.until) > 0 : false;
        expect(k === rule.count || beyond).toBe(true);
        break;
      }
      expect(wall(occurrenceAt(ICAL, rule, event.startDate, k))).toBe(wall(next));
      expect(rule.firstFrom(dayNumber(next))).toBe(k);
    }
  });

  it.each([
    ["a daily rule with weekdays", "DTSTART:20150105T090000Z", "RRULE:FREQ=DAILY;BYDAY=MO,FR"],
    ["a monthly rule", "DTSTART:20150105T090000Z", "RRULE:FREQ=MONTHLY"],
    ["numbered weekdays", "DTSTART:20150105T090000Z", "RRULE:FREQ=WEEKLY;BYDAY=1MO"],
    ["hours of the day", "DTSTART:20150105T090000Z", "RRULE:FREQ=WEEKLY;BYHOUR=9,15"],
    ["a first start off the rule", "DTSTART:20150106T090000Z", "RRULE:FREQ=WEEKLY;BYDAY=MO"],
    ["a set position", "DTSTART:20150105T090000Z", "RRULE:FREQ=WEEKLY;BYDAY=MO,TU;BYSETPOS=1"],
  ])("%s is left to the parser's walk", (_name, start, text) => {
    const { event, recur } = series(start, text);
    expect(regularRule(recur, event.startDate)).toBeNull();
  });
});
