import type { Block, BlockTitle } from "./blocks";
import { appUsage } from "./appUsage";

let clock = 0;
function block(app: string, seconds: number, titles: BlockTitle[] = [], extra: Partial<Block> = {}): Block {
  const start = (clock += 1000);
  return {
    start_ts: start,
    end_ts: start + seconds,
    seconds,
    app,
    idle: false,
    category: { key: "other", label: "Other", color: "#9a9aa2", muted: "#9a9aa218" },
    titles,
    ...extra,
  };
}

describe("appUsage", () => {
  it.each([
    [59, []],
    [60, ["Slack"]],
  ])("an application with %s s is listed: %j", (seconds, apps) => {
    expect(appUsage([block("Slack", seconds)]).map((r) => r.app)).toEqual(apps);
  });

  it("sums blocks of one application and drops short titles but keeps their time", () => {
    const rows = appUsage([
      block("Code", 100, [
        { title: "main.ts", seconds: 71 },
        { title: "notes", seconds: 29 },
      ]),
      block("Code", 40, [{ title: "main.ts", seconds: 10 }, { title: "Main.ts", seconds: 30 }]),
    ]);
    expect(rows).toEqual([
      {
        app: "Code",
        seconds: 140,
        personal: false,
        titles: [
          { title: "main.ts", seconds: 81 },
          { title: "Main.ts", seconds: 30 },
        ],
      },
    ]);
  });

  it("ignores idle blocks", () => {
    expect(appUsage([block("Away", 600, [], { idle: true })])).toEqual([]);
  });

  it("sorts by seconds, ties in order of first appearance", () => {
    const rows = appUsage([block("A", 60), block("B", 120), block("C", 60), block("D", 120)]);
    expect(rows.map((r) => r.app)).toEqual(["B", "D", "A", "C"]);
  });

  it("is personal only when every block of the application is", () => {
    const rows = appUsage([
      block("Safari", 100, [], { personal: true }),
      block("Safari", 100),
      block("Music", 100, [], { personal: true }),
      block("Music", 100, [], { personal: true }),
    ]);
    expect(rows.map((r) => [r.app, r.personal])).toEqual([
      ["Safari", false],
      ["Music", true],
    ]);
  });
});
