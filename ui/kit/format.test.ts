import { afterEach, describe, expect, it, vi } from "vitest";
import {
  dayBounds,
  dayLabel,
  formatClock,
  formatDuration,
  formatHours,
  formatMinutes,
  formatNumberNo,
  shiftDateKey,
  toDateKey,
  todayKey,
} from "./format";

// The suite runs under a fixed TZ (package.json); clock-change rows name their zone.
const zone = process.env.TZ ?? "";
const local = (y: number, mo: number, d: number, h = 0, mi = 0, s = 0) => new Date(y, mo - 1, d, h, mi, s);
const epoch = (date: Date) => date.getTime() / 1000;

describe("formatClock", () => {
  it.each([
    [local(2024, 5, 14, 9, 5, 59), "09:05"],
    [local(2024, 5, 14, 23, 59, 59), "23:59"],
    [local(2024, 5, 14, 0, 0, 0), "00:00"],
    [local(2024, 5, 14, 8, 59, 59), "08:59"],
  ])("%s gives %s", (date, text) => {
    expect(formatClock(epoch(date))).toBe(text);
  });
});

describe("formatDuration and formatMinutes", () => {
  it.each([
    [0, "0m"],
    [29, "0m"],
    [30, "1m"],
    [90, "2m"],
    [420, "7m"],
    [2700, "45m"],
    [3600, "1h"],
    [3630, "1h 01m"],
    [3900, "1h 05m"],
    [5400, "1h 30m"],
    [7199, "2h"],
    [45000, "12h 30m"],
    [86400, "24h"],
  ])("%d seconds give %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });

  it("formats minutes like seconds", () => {
    expect(formatMinutes(65)).toBe("1h 05m");
    expect(formatMinutes(0.5)).toBe("1m");
  });
});

describe("formatHours", () => {
  it.each([
    [90, "1.50"],
    [7.5, "0.13"],
    [45, "0.75"],
    [480, "8.00"],
    [0, "0.00"],
  ])("%d minutes give %s", (minutes, text) => {
    expect(formatHours(minutes)).toBe(text);
  });
});

describe("date keys", () => {
  it.each([
    [local(2024, 1, 5, 23, 59), "2024-01-05"],
    [local(2024, 12, 31, 0, 0), "2024-12-31"],
  ])("toDateKey(%s) is %s", (date, key) => {
    expect(toDateKey(date)).toBe(key);
  });

  it.each([
    ["2024-03-01", -1, "2024-02-29"],
    ["2023-03-01", -1, "2023-02-28"],
    ["2025-01-31", 1, "2025-02-01"],
    ["2025-12-31", 1, "2026-01-01"],
    ["2026-01-01", -1, "2025-12-31"],
    ["2024-05-14", 0, "2024-05-14"],
    ["2024-05-14", 30, "2024-06-13"],
  ])("shiftDateKey(%s, %d) is %s", (key, n, shifted) => {
    expect(shiftDateKey(key, n)).toBe(shifted);
  });

  it("keeps whole days across clock changes when shifting", () => {
    expect(shiftDateKey("2024-03-30", 1)).toBe("2024-03-31");
    expect(shiftDateKey("2024-03-31", 1)).toBe("2024-04-01");
    expect(shiftDateKey("2024-10-27", -1)).toBe("2024-10-26");
  });
});

describe("dayBounds", () => {
  it("bounds an ordinary day by its local midnights, half-open", () => {
    const { start, end } = dayBounds("2024-05-14");
    expect(start).toBe(epoch(local(2024, 5, 14)));
    expect(end - start).toBe(86400);
    expect(toDateKey(new Date(start * 1000))).toBe("2024-05-14");
    expect(toDateKey(new Date(end * 1000))).toBe("2024-05-15");
    expect(toDateKey(new Date((end - 1) * 1000))).toBe("2024-05-14");
  });

  it("carries the end into the next month and year", () => {
    expect(dayBounds("2024-12-31").end).toBe(dayBounds("2025-01-01").start);
    expect(dayBounds("2024-02-29").end).toBe(dayBounds("2024-03-01").start);
  });

  // [zone, key, length in seconds, local hour of the start]; the rows of the zone in effect run.
  const clockChanges: [string, string, number, number][] = [
    ["Europe/Oslo", "2024-03-31", 82800, 0],
    ["Europe/Oslo", "2024-10-27", 90000, 0],
    ["Europe/Oslo", "2024-03-30", 86400, 0],
    // Santiago skips midnight in spring: the day starts at 01:00.
    ["America/Santiago", "2024-09-08", 82800, 1],
    ["America/Santiago", "2024-04-06", 90000, 0],
    ["America/Santiago", "2024-04-07", 86400, 0],
  ];
  const rows = clockChanges.filter(([rowZone]) => rowZone === zone);
  it.runIf(rows.length > 0).each(rows)("in %s, %s lasts %d seconds", (_zone, key, length, startHour) => {
    const { start, end } = dayBounds(key);
    expect(end - start).toBe(length);
    expect(new Date(start * 1000).getHours()).toBe(startHour);
    expect(toDateKey(new Date(start * 1000))).toBe(key);
  });
});

describe("dayLabel", () => {
  afterEach(() => vi.useRealTimers());

  it("names today and yesterday, and gives other days their long date without a year", () => {
    vi.useFakeTimers();
    vi.setSystemTime(local(2026, 1, 1, 0, 30));
    expect(todayKey()).toBe("2026-01-01");
    expect(dayLabel("2026-01-01")).toBe("Today");
    expect(dayLabel("2025-12-31")).toBe("Yesterday");
    expect(dayLabel("2025-12-30")).toMatch(/^Tuesday,? 30 December$/);
    expect(dayLabel("2020-12-14")).toMatch(/^Monday,? 14 December$/);
    expect(dayLabel("2026-01-02")).toMatch(/^Friday,? 2 January$/);
  });
});

describe("formatNumberNo", () => {
  const nb = (text: string) => text.replace(/ /g, "\u00a0");
  it.each([
    [1234.5, 2, "1 234,50"],
    [1200, 0, "1 200"],
    [-1234.567, 2, "-1 234,57"],
    [999, 2, "999,00"],
    [1.005, 2, "1,00"],
    [0.5, 0, "1"],
    [2.5, 0, "3"],
    [-0.004, 2, "-0,00"],
    [1234567.891, 2, "1 234 567,89"],
    [100000, 0, "100 000"],
    [0, 2, "0,00"],
    [1e21, 2, "1e+21"],
    [1.2345e25, 2, "1,2345e+25"],
  ])("%d with %d decimals gives %s", (x, decimals, text) => {
    expect(formatNumberNo(x, decimals)).toBe(nb(text));
  });

  it("uses two decimals by default and no ordinary spaces", () => {
    expect(formatNumberNo(12345.678)).toBe("12\u00a0345,68");
    expect(formatNumberNo(12345.678)).not.toContain(" ");
  });
});
