import type { Block } from "./blocks";
import { formatClock, toDateKey } from "../kit/format";
import {
  blockBox,
  blockContentLayout,
  busyHours,
  gridFrame,
  gridHeight,
  hourMarks,
  meetingBox,
  nowLineY,
  secondsPerHour,
} from "./timelineGeometry";

const DATE = "2026-03-10";

/** Epoch seconds of a local time on DATE; hours may reach 24. */
function at(h: number, m = 0, s = 0): number {
  return new Date(2026, 2, 10, h, m, s).getTime() / 1000;
}

function block(start: number, end: number, extra: Partial<Block> = {}): Block {
  return {
    start_ts: start,
    end_ts: end,
    seconds: end - start,
    app: "Code",
    idle: false,
    category: { key: "build", label: "Building", color: "#8b96ff", muted: "#8b96ff1e" },
    titles: [],
    ...extra,
  };
}

describe("busyHours", () => {
  it.each([
    ["no blocks at all", [], { start: 8, end: 17 }],
    ["only idle blocks", [block(at(2), at(5), { idle: true, app: "Away" })], { start: 8, end: 17 }],
    ["only 23:58 to 24:00 (no busy hour, so any time counts)", [block(at(23, 58), at(24))], { start: 23, end: 24 }],
    [
      "a 2-minute block at 07:10 before 09:00-17:30",
      [block(at(7, 10), at(7, 12)), block(at(9), at(17, 30))],
      { start: 9, end: 18 },
    ],
    ["179 s in an hour is not busy beside a busy hour", [block(at(10), at(10, 2, 59)), block(at(12), at(12, 3))], { start: 12, end: 13 }],
    ["a block crossing hours counts in each hour", [block(at(9, 58), at(11, 2))], { start: 10, end: 11 }],
  ])("%s", (_name, blocks, range) => {
    expect(busyHours(blocks)).toEqual(range);
  });

  it("counts the envelope of a block, not its seconds", () => {
    // 10 s of activity spread over an hour still makes the hour busy.
    expect(busyHours([block(at(14), at(15), { seconds: 10 })])).toEqual({ start: 14, end: 15 });
  });
});

describe("secondsPerHour", () => {
  it("cuts a block at local full hours", () => {
    const perHour = secondsPerHour([block(at(9, 30), at(11, 15))]);
    expect([perHour[9], perHour[10], perHour[11]]).toEqual([1800, 3600, 900]);
    expect(perHour.reduce((a, b) => a + b, 0)).toBe(6300);
  });
});

describe("grid geometry", () => {
  const frame = gridFrame(DATE, { start: 9, end: 18 }, 2.1);

  // Clock-change days in the zones the suite runs in (Europe/Oslo, America/Santiago).
  it.each(["2026-03-29", "2026-10-25", "2026-04-05", "2026-09-06", "2026-03-10"])(
    "starts the grid at local 09:00 on %s, also on clock-change days",
    (date) => {
      const { origin } = gridFrame(date, { start: 9, end: 18 }, 2.1);
      expect(formatClock(origin)).toBe("09:00");
      expect(toDateKey(new Date(origin * 1000))).toBe(date);
    },
  );

  it("places the origin at the local start hour of the date", () => {
    expect(frame.origin).toBe(at(9));
    expect(gridHeight(frame)).toBeCloseTo(9 * 60 * 2.1);
  });

  it.each([
    ["a block that ends at the origin", block(at(8), at(9)), null],
    ["a block that starts at the grid's end", block(at(18), at(18, 30)), null],
    ["a 30 s block is 5 px high (the minimum)", block(at(10), at(10, 0, 30)), { top: 126, height: 5 }],
    ["a block that starts before the origin is cut at the top", block(at(8, 30), at(9, 10)), { top: 0, height: 21 - 1.5 }],
    ["a block that runs past the end is cut at the bottom", block(at(17, 50), at(19)), { top: 8 * 60 * 2.1 + 50 * 2.1, height: 10 * 2.1 - 1.5 }],
  ])("%s", (_name, b, box) => {
    const got = blockBox(frame, b);
    if (box === null) expect(got).toBeNull();
    else {
      expect(got?.top).toBeCloseTo(box.top);
      expect(got?.height).toBeCloseTo(box.height);
    }
  });

  it("gives meetings a 6 px minimum and a 1 px gap", () => {
    expect(meetingBox(frame, block(at(10), at(10, 1)))).toEqual({ top: 126, height: 6 });
    expect(meetingBox(frame, block(at(10), at(11)))?.height).toBeCloseTo(126 - 1);
    expect(meetingBox(frame, block(at(7), at(9)))).toBeNull();
  });

  it("marks every hour from start to end, zero-padded", () => {
    const marks = hourMarks({ start: 8, end: 10 }, 2);
    expect(marks).toEqual([
      { label: "08:00", y: 0 },
      { label: "09:00", y: 120 },
      { label: "10:00", y: 240 },
    ]);
    expect(hourMarks({ start: 23, end: 24 }, 1).map((m) => m.label)).toEqual(["23:00", "24:00"]);
  });

  it.each([
    ["not today", false, at(12), null],
    ["at the origin", true, at(9), null],
    ["at the grid's end", true, at(18), null],
    ["inside the grid", true, at(10), 126],
  ])("now line %s", (_name, isToday, now, y) => {
    const got = nowLineY(frame, isToday, now);
    if (y === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(y);
  });
});

describe("blockContentLayout", () => {
  it.each([
    [13.9, true, { header: false, iconSize: 11, headerTop: 0, titleLine: false }],
    [14, true, { header: true, iconSize: 11, headerTop: 0, titleLine: false }],
    [20, true, { header: true, iconSize: 11, headerTop: 1, titleLine: false }],
    [26, true, { header: true, iconSize: 15, headerTop: 3, titleLine: false }],
    [46, true, { header: true, iconSize: 15, headerTop: 3, titleLine: true }],
    [46, false, { header: true, iconSize: 15, headerTop: 3, titleLine: false }],
  ])("a box %s px high (titles: %s)", (height, hasTitles, layout) => {
    expect(blockContentLayout(height, hasTitles)).toEqual(layout);
  });
});
