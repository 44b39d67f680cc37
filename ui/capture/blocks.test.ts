import { describe, expect, it } from "vitest";
import {
  activeSeconds,
  addTitle,
  awaySeconds,
  buildBlocks,
  markPersonal,
  personalSeconds,
  type Block,
  type SpanLike,
} from "./blocks";
import { referenceBlocks } from "../../tests/ui/support/capture/blocksReference";
import { CATEGORIES, categorize } from "./categories";
import { SETTING_DEFAULTS } from "../store/settings";

const span = (start: number, end: number, app: string, title = "", idle = false): SpanLike => ({
  start_ts: start,
  end_ts: end,
  app,
  title,
  idle,
});
const shape = (blocks: Block[]) => blocks.map((b) => [b.app, b.start_ts, b.end_ts, b.seconds]);

describe("categorize", () => {
  it.each([
    ["Away", "Meet — standup", "away"],
    ["Google Chrome", "meet.google.com/abc-defg", "meet"],
    ["Google Chrome", "Weekly Sync — ACME", "meet"],
    ["Firefox", "Inbox (3) — Gmail", "comms"],
    ["Safari", "Faktura 1001", "admin"],
    ["Google Chrome", "Pull request — GitHub", "build"],
    ["Google Chrome", "docs.python.org", "build"],
    ["Google Chrome", "Figma — Homepage", "design"],
    ["Google Chrome", "Nothing in particular", "browse"],
    ["Visual Studio Code", "", "build"],
    ["Xcode", "", "build"],
    ["Calendar", "", "admin"],
    ["zoom.us", "", "meet"],
    ["Microsoft Word", "", "write"],
    ["Some Tool", "", "other"],
    ["SLACK", "", "comms"],
  ])("%s with title %j is %s", (app, title, key) => {
    expect(categorize(app, title).key).toBe(key);
  });

  it("keeps the nine categories in order", () => {
    expect(CATEGORIES.map((c) => c.key)).toEqual([
      "build", "browse", "comms", "meet", "design", "write", "admin", "away", "other",
    ]);
  });
});

describe("addTitle", () => {
  it("trims, ignores empty titles, and tells titles apart by exact case", () => {
    const block = buildBlocks([span(0, 10, "Code", "a")])[0]!;
    addTitle(block, "  a  ", 5);
    addTitle(block, "A", 3);
    addTitle(block, "   ", 7);
    expect(block.titles).toEqual([
      { title: "a", seconds: 15 },
      { title: "A", seconds: 3 },
    ]);
  });
});

describe("buildBlocks", () => {
  it("sums repeated titles also in blocks with many titles", () => {
    const spans = Array.from({ length: 60 }, (_, i) => span(i * 10, i * 10 + 10, "Code", `file-${i % 20}.ts`));
    const [block] = buildBlocks(spans);
    expect(block!.titles).toHaveLength(20);
    expect(block!.titles.every((t) => t.seconds === 30)).toBe(true);
    expect(block!.titles.map((t) => t.title).slice(0, 3)).toEqual(["file-0.ts", "file-1.ts", "file-2.ts"]);
  });

  it("gives no blocks and zero sums for no spans, and skips spans without length", () => {
    expect(buildBlocks([])).toEqual([]);
    expect(buildBlocks([span(100, 100, "Code"), span(200, 150, "Code")])).toEqual([]);
    expect([activeSeconds([]), personalSeconds([]), awaySeconds([])]).toEqual([0, 0, 0]);
  });

  it.each([
    [90, 1],
    [91, 2],
  ])("joins two pieces of one application %d seconds apart into %d block(s)", (gap, count) => {
    const blocks = buildBlocks([span(0, 600, "Code", "a.ts"), span(600 + gap, 1200 + gap, "Code", "b.ts")]);
    expect(blocks).toHaveLength(count);
    expect(blocks[0]!.seconds).toBe(count === 1 ? 1200 : 600);
  });

  it("sorts by start stably, sums only span lengths, and does not change the input", () => {
    const input = [span(650, 1250, "Code", "b.ts"), span(0, 600, "Code", "a.ts"), span(0, 300, "Code", "c.ts")];
    const copy = structuredClone(input);
    const [block] = buildBlocks(input);
    expect(input).toEqual(copy);
    expect(shape([block!])).toEqual([["Code", 0, 1250, 1500]]);
    expect(block!.titles.map((t) => t.title)).toEqual(["a.ts", "b.ts", "c.ts"]);
  });

  it("swallows a short visit between two blocks of one application into the first", () => {
    const blocks = buildBlocks([
      span(0, 600, "Code", "a.ts"),
      span(600, 620, "Slack", "#general"),
      span(620, 1220, "Code", "a.ts"),
    ]);
    expect(shape(blocks)).toEqual([["Code", 0, 1220, 1220]]);
    expect(blocks[0]!.titles).toEqual([
      { title: "a.ts", seconds: 1200 },
      { title: "#general", seconds: 20 },
    ]);
    expect(blocks[0]!.category.key).toBe("build");
  });

  it.each([
    ["an idle visit", span(600, 620, "Away", "", true), 3],
    ["a visit of 30 seconds", span(600, 630, "Slack", "#general"), 3],
  ])("does not swallow %s", (_name, middle, count) => {
    const last = { ...span(0, 600, "Code"), start_ts: middle.end_ts, end_ts: middle.end_ts + 600 };
    expect(buildBlocks([span(0, 600, "Code"), middle, last])).toHaveLength(count);
  });

  // One application's idle and working stretches never join, and idle never counts as a
  // blip's surroundings, whichever side it is on.
  it.each([
    [
      "an idle stretch after work in the same application",
      [span(0, 600, "Code", "a.ts"), span(600, 700, "Code", "", true)],
      [["Code", 0, 600, 600, false], ["Code", 600, 700, 100, true]],
    ],
    [
      "an idle stretch between two pieces of work in the same application",
      [span(0, 600, "Code", "a.ts"), span(600, 700, "Code", "", true), span(700, 1300, "Code", "a.ts")],
      [["Code", 0, 600, 600, false], ["Code", 600, 700, 100, true], ["Code", 700, 1300, 600, false]],
    ],
    [
      "a short visit followed by the same application idle",
      [span(0, 600, "Code", "a.ts"), span(600, 620, "Slack", "#general"), span(620, 1220, "Code", "", true)],
      [["Code", 0, 600, 600, false], ["Slack", 600, 620, 20, false], ["Code", 620, 1220, 600, true]],
    ],
    [
      "a short visit after the same application idle",
      [span(0, 600, "Code", "", true), span(600, 620, "Slack", "#general"), span(620, 1220, "Code", "a.ts")],
      [["Code", 0, 600, 600, true], ["Slack", 600, 620, 20, false], ["Code", 620, 1220, 600, false]],
    ],
  ])("keeps apart %s", (_name, spans, expected) => {
    expect(buildBlocks(spans).map((b) => [b.app, b.start_ts, b.end_ts, b.seconds, b.idle])).toEqual(expected);
  });

  it("gathers short, close blocks of different applications into one mixed block", () => {
    const blocks = buildBlocks([
      span(0, 60, "Mail", "Inbox"),
      span(60, 80, "Slack", "#general"),
      span(80, 200, "Google Chrome", "Docs"),
    ]);
    expect(shape(blocks)).toEqual([["Google Chrome", 0, 200, 200]]);
    expect(blocks[0]!.idle).toBe(false);
    expect(blocks[0]!.titles).toEqual([
      { title: "Docs", seconds: 120 },
      { title: "Mail \u2014 Inbox", seconds: 60 },
      { title: "Slack \u2014 #general", seconds: 20 },
    ]);
  });

  it("names a mixed block after the first application on a tie and keeps long blocks apart", () => {
    const blocks = buildBlocks([
      span(0, 100, "Mail", "a"),
      span(100, 200, "Slack", "b"),
      span(200, 800, "Code", "c"),
      span(800, 900, "Figma", "d"),
      span(980, 1080, "Notion", "e"),
    ]);
    expect(shape(blocks)).toEqual([
      ["Mail", 0, 200, 200],
      ["Code", 200, 800, 600],
      ["Figma", 800, 1080, 200],
    ]);
  });

  it("leaves a lone short block as it is and never clusters idle blocks", () => {
    const blocks = buildBlocks([
      span(0, 100, "Mail", "a"),
      span(100, 200, "Away", "", true),
      span(200, 300, "Slack", "b"),
    ]);
    expect(shape(blocks)).toEqual([
      ["Mail", 0, 100, 100],
      ["Away", 100, 200, 100],
      ["Slack", 200, 300, 100],
    ]);
    expect(blocks[1]!.category.key).toBe("away");
    expect(blocks[1]!.titles).toEqual([]);
  });

  it("categorises a browser block by its top title", () => {
    const [block] = buildBlocks([span(0, 900, "Google Chrome", "Daily standup — ACME")]);
    expect(block!.category.key).toBe("meet");
  });
});

describe("markPersonal", () => {
  const browser = (titles: [string, number][]): Block => {
    let at = 0;
    const spans = titles.map(([title, s]) => span(at, (at += s), "Google Chrome", title));
    const built = buildBlocks(spans);
    if (built.length !== 1) throw new Error("fixture should build one block");
    return built[0]!;
  };
  const blocks = [
    browser([["Watching — NETFLIX", 900]]),
    browser([["Work", 900], ["netflix", 300]]),
    browser([["Work", 900], ["netflix", 300], ["More work", 200]]),
    buildBlocks([span(0, 900, "Away", "", true)])[0]!,
  ];

  it("marks by the top title in any case, or by any title of blocks with at most two", () => {
    const marked = markPersonal(blocks, " Netflix ,x");
    expect(marked.map((b) => b.personal === true)).toEqual([true, true, false, false]);
    expect(marked[2]).toBe(blocks[2]);
    expect(blocks[0]!.personal).toBeUndefined();
    expect(personalSeconds(marked)).toBe(900 + 1200);
    expect(activeSeconds(marked)).toBe(900 + 1200 + 1400);
    expect(awaySeconds(marked)).toBe(900);
  });

  it.each(["", ",,, ,", "a, b,c"])("returns the very list for keywords %j", (text) => {
    expect(markPersonal(blocks, text)).toBe(blocks);
  });

  it("marks by the default keywords", () => {
    const marked = markPersonal(blocks, SETTING_DEFAULTS.personal_keywords!);
    expect(marked[0]!.personal).toBe(true);
  });
});

describe("buildBlocks against the plain form of its rules", () => {
  // A small seeded generator, so that every run sees the same days.
  const random = (seed: number) => () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  const pick = <T,>(next: () => number, items: readonly T[]): T => items[Math.floor(next() * items.length)]!;
  const TITLES = ["main.ts", " main.ts ", "Main.ts", "Inbox", "", "   ", "Tab — news", "Faktura 12", "netflix",
    "__proto__", "constructor", "12", "012"];

  // Spans of `count` with lengths and gaps drawn around the rules' thresholds.
  const day = (seed: number, count: number, apps: readonly string[], sorted: boolean): SpanLike[] => {
    const next = random(seed);
    const spans: SpanLike[] = [];
    let t = 1_700_000_000;
    for (let i = 0; i < count; i++) {
      const app = pick(next, apps);
      const length = pick(next, [0, 1, 5, 20, 29, 30, 60, 149, 150, 400]);
      const gap = pick(next, [-10, 0, 0, 5, 89, 90, 91, 600]);
      const idle = app === "Away";
      const title = idle ? "" : pick(next, TITLES) + (next() < 0.3 ? ` ${i % 7}` : "");
      spans.push({ start_ts: t, end_ts: t + (next() < 0.05 ? -length : length), app, title, idle });
      t += length + gap;
    }
    return sorted ? spans : spans.sort(() => next() - 0.5);
  };

  it.each([
    ["one application, long blocks", ["Code"], true],
    ["two applications, in order", ["Code", "Slack"], true],
    ["six applications and away, in order", ["Code", "Slack", "Mail", "Google Chrome", "  Mail", "Away"], true],
    ["six applications and away, shuffled", ["Code", "Slack", "Mail", "Google Chrome", "  Mail", "Away"], false],
  ] as const)("gives the same blocks on generated days: %s", (_, apps, sorted) => {
    for (let seed = 1; seed <= 40; seed++) {
      const spans = day(seed, 20 + seed * 10, apps, sorted);
      expect(buildBlocks(spans), `seed ${seed}`).toEqual(referenceBlocks(spans));
    }
  });
});
