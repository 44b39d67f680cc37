// Calendar feeds: the meetings of a day from a feed of 300 series with years of
// history (first read ≤ 150 ms, the next day from the cached feed ≤ 20 ms) and
// from a feed of 10,000 events (one day ≤ 60 ms, and how much of it is the one
// pass over the feed's text that every first read pays). Each figure is the
// median and the slowest of several runs; the first two also say whether every
// meeting of the day was found. Asserts nothing.
import ICAL from "ical.js";
import { dayBounds, shiftDateKey } from "../../ui/kit/format";
import { prepareFeed } from "../../ui/calendar/icsEvents";
import { feed, longHistoryFeed, longHistoryPlans, OSLO_VTIMEZONE, plannedOn, vevent } from "../../tests/ui/support/calendar/icsFixtures";
import { meetingsOfFeed } from "../../ui/calendar/icsDayMeetings";

const DATE = "2026-03-04";

function report(name: string, times: number[], targetMs: number, note = ""): void {
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)]!;
  const slowest = times[times.length - 1]!;
  const verdict = median <= targetMs ? "within" : "OVER";
  console.log(`${name.padEnd(44)} median ${median.toFixed(2)} ms, max ${slowest.toFixed(2)} ms (${verdict} ${targetMs} ms)${note}`);
}

function timed<T>(work: () => T): [T, number] {
  const start = performance.now();
  const result = work();
  return [result, performance.now() - start];
}

/** "n of n meetings", or what was missed. */
function coverage(found: { title: string }[], expected: string[]): string {
  const got = new Set(found.map((m) => m.title));
  const missed = expected.filter((t) => !got.has(t)).length;
  return missed === 0 && got.size === expected.length ? `, ${expected.length} of ${expected.length} meetings` : `, MISSED ${missed} of ${expected.length}`;
}

function longHistory(runs = 15): void {
  const plans = longHistoryPlans(300);
  const text = longHistoryFeed(plans);
  const first: number[] = [];
  const next: number[] = [];
  let firstNote = "";
  let nextNote = "";
  for (let run = 0; run < runs; run++) {
    const [found, ms] = timed(() => meetingsOfFeed(prepareFeed(ICAL, text), dayBounds(DATE)));
    if (run > 0) first.push(ms);
    firstNote = coverage(found, plannedOn(plans, DATE));
  }
  // Day after day on one cached feed, as the user steps through them.
  const cached = prepareFeed(ICAL, text);
  meetingsOfFeed(cached, dayBounds(DATE));
  for (let day = 1; day <= runs; day++) {
    const date = shiftDateKey(DATE, day);
    const [found, ms] = timed(() => meetingsOfFeed(cached, dayBounds(date)));
    next.push(ms);
    if (day === 1) nextNote = coverage(found, plannedOn(plans, date));
  }
  report("feed of 300 series: first read of a day", first, 150, firstNote);
  report("feed of 300 series: next day, cached feed", next, 20, nextNote);
}

/** 10,000 meetings over four years, about seven a day, each with the lines a calendar service writes. */
function tenThousand(): string {
  const events = Array.from({ length: 10_000 }, (_, i) => {
    const day = new Date(Date.UTC(2023, 0, 2) + Math.floor(i / 7) * 86_400_000).toISOString().slice(0, 10).replace(/-/g, "");
    const hour = String(8 + (i % 7)).padStart(2, "0");
    const start = i % 2 ? `DTSTART;TZID=Europe/Oslo:${day}T${hour}0000` : `DTSTART:${day}T${hour}0000Z`;
    const end = i % 2 ? `DTEND;TZID=Europe/Oslo:${day}T${hour}4500` : `DTEND:${day}T${hour}4500Z`;
    return vevent(
      `UID:${i}-${day}@bench.example`,
      `DTSTAMP:${day}T070000Z`,
      start,
      end,
      `SUMMARY:Meeting ${i} with the project team`,
      `LOCATION:Room ${i % 12}`,
      "STATUS:CONFIRMED",
    );
  });
  return feed(OSLO_VTIMEZONE, ...events);
}

function oneDayOfMany(runs = 15): void {
  const text = tenThousand();
  const prepare: number[] = [];
  const day: number[] = [];
  let count = 0;
  for (let run = 0; run < runs; run++) {
    const [, prepareMs] = timed(() => prepareFeed(ICAL, text));
    const [found, ms] = timed(() => meetingsOfFeed(prepareFeed(ICAL, text), dayBounds(DATE)));
    if (run === 0) continue;
    prepare.push(prepareMs);
    day.push(ms);
    count = found.length;
  }
  report("feed of 10,000 events: one day", day, 60, `, ${count} meetings`);
  report("  of which reading the feed's text", prepare, 60);
}

longHistory();
oneDayOfMany();
