import type { Block } from "./blocks";
import { blockTooltip, meetingTooltip } from "./timelineTooltips";

const at = (h: number, m: number) => new Date(2026, 2, 10, h, m).getTime() / 1000;
const category = { key: "build", label: "Building", color: "#8b96ff", muted: "#8b96ff1e" };

function block(extra: Partial<Block>): Block {
  return { start_ts: at(9, 0), end_ts: at(10, 5), seconds: 3900, app: "Code", idle: false, category, titles: [], ...extra };
}

describe("timeline tooltips", () => {
  it.each([
    ["a plain block", block({}), "09:00\u201310:05 \u00b7 Code \u00b7 1h 05m"],
    ["an idle block is named Away", block({ idle: true, app: "Away", seconds: 600 }), "09:00\u201310:05 \u00b7 Away \u00b7 10m"],
    ["a personal block says so", block({ personal: true }), "09:00\u201310:05 \u00b7 Code \u00b7 1h 05m \u00b7 personal"],
    [
      "titles: at most three lines",
      block({
        titles: [
          { title: "a.ts", seconds: 1800 },
          { title: "b.ts", seconds: 1200 },
          { title: "c.ts", seconds: 600 },
          { title: "d.ts", seconds: 300 },
        ],
      }),
      "09:00\u201310:05 \u00b7 Code \u00b7 1h 05m\na.ts (30m)\nb.ts (20m)\nc.ts (10m)",
    ],
  ])("%s", (_name, b, text) => {
    expect(blockTooltip(b)).toBe(text);
  });

  it("names a meeting's times and title", () => {
    expect(meetingTooltip({ start_ts: at(11, 0), end_ts: at(11, 30), title: "Weekly sync" })).toBe(
      "11:00\u201311:30 \u00b7 Weekly sync",
    );
  });
});
