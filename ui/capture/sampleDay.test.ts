import { describe, expect, it } from "vitest";
import { dayBounds, formatClock } from "../kit/format";
import { SAMPLE_ACTIVITIES, SAMPLE_PROJECTS, mulberry32, sampleDaySpans } from "./sampleDay";
import { categorize } from "./categories";

describe("mulberry32", () => {
  it("matches the published generator's first values for seed 42", () => {
    const next = mulberry32(42);
    // Reference values of the published algorithm (seed 42).
    expect([next(), next(), next()].map((x) => x.toFixed(10))).toEqual([
      "0.6011037519",
      "0.4482905590",
      "0.8524657935",
    ]);
  });
});

describe("sampleDaySpans", () => {
  const date = "2024-05-14";
  const spans = sampleDaySpans(date);
  const base = dayBounds(date).start + 8.5 * 3600;

  it("is deterministic and gives 86 spans on a day", () => {
    expect(sampleDaySpans(date)).toEqual(spans);
    expect(spans).toHaveLength(86);
  });

  it("runs from 08:32 to 15:37 with one away stretch of 38 minutes", () => {
    expect(spans[0]!.start_ts).toBe(base + 120);
    expect(spans[spans.length - 1]!.end_ts).toBe(base + 427 * 60);
    const away = spans.filter((s) => s.idle);
    expect(away).toEqual([{ start_ts: base + 185 * 60, end_ts: base + 223 * 60, app: "Away", title: "", idle: true }]);
  });

  it("cuts each activity into gapless pieces of two to eight minutes that cycle its titles", () => {
    for (const activity of SAMPLE_ACTIVITIES.filter((a) => !a.idle)) {
      const start = base + activity.at * 60;
      const end = start + activity.minutes * 60;
      const pieces = spans.filter((s) => s.app === activity.app && s.start_ts >= start && s.end_ts <= end);
      expect(pieces.length).toBeGreaterThan(0);
      expect(pieces[0]!.start_ts).toBe(start);
      pieces.forEach((p, i) => {
        expect(p.title).toBe(activity.titles[i % activity.titles.length]);
        const length = p.end_ts - p.start_ts;
        if (i < pieces.length - 1) {
          expect(length).toBeGreaterThanOrEqual(119);
          expect(length).toBeLessThanOrEqual(481);
          expect(Math.abs(pieces[i + 1]!.start_ts - p.end_ts)).toBeLessThanOrEqual(1);
        } else {
          expect(length).toBeGreaterThan(30);
        }
      });
      expect(end - pieces[pieces.length - 1]!.end_ts).toBeLessThanOrEqual(30);
    }
  });

  it("places both video calls in meetings and gives the projects their exact records", () => {
    for (const a of SAMPLE_ACTIVITIES.filter((x) => x.at === 30 || x.at === 298)) {
      expect(categorize(a.app).key).toBe("meet");
      expect(categorize(a.app, a.titles[0]).key).toBe("meet");
    }
    expect(SAMPLE_PROJECTS.map((p) => [p.name, p.client, p.billable, p.min_minutes, p.rate])).toEqual([
      ["ACME Portal", "ACME AS", true, 30, 1450],
      ["Nordlys Brand Site", "Nordlys Studio", true, 30, 1250],
      ["Internal Admin", "", false, 0, 0],
    ]);
    expect(SAMPLE_PROJECTS[1]!.keywords).toMatch(/^nordlys, brand, homepage, [a-z-]+\.[a-z]+$/);
  });
});

describe("sampleDaySpans on clock-change days", () => {
  // [zone, date, wall clock of the first span]: the day starts 8.5 hours after local midnight.
  const rows: [string, string, string][] = [
    ["Europe/Oslo", "2024-03-31", "09:32"],
    ["Europe/Oslo", "2024-10-27", "07:32"],
    ["America/Santiago", "2024-09-08", "09:32"],
  ];
  const inZone = rows.filter(([zone]) => zone === (process.env.TZ ?? ""));
  it.runIf(inZone.length > 0).each(inZone)("in %s, %s starts at %s", (_zone, date, clock) => {
    const first = sampleDaySpans(date)[0]!;
    expect(first.start_ts).toBe(dayBounds(date).start + 8.5 * 3600 + 120);
    expect(formatClock(first.start_ts)).toBe(clock);
  });
});
