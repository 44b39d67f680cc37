// @vitest-environment node
import { createHash } from "node:crypto";
import { activityLines, lineMinutes, logLines, preferencesText, systemText, userPrompt } from "./prompt";
import { SYSTEM_PROMPT } from "./systemPrompt";
import { resolveLanguage } from "./languages";
import type { Meeting, Project } from "../store/types";
import type { DraftBlock } from "./types";

const at = (h: number, m: number, s = 0) => new Date(2026, 11, 14, h, m, s).getTime() / 1000;

function block(app: string, start: number, end: number, seconds: number, titles: [string, number][] = [], idle = false): DraftBlock {
  return { start_ts: start, end_ts: end, seconds, app, idle, titles: titles.map(([title, secs]) => ({ title, seconds: secs })) };
}

const blocks: DraftBlock[] = [
  block("Code", at(9, 5), at(9, 47), 2520, [
    ["checkout.ts — acme-portal", 1800],
    ["cart-store.ts — acme-portal", 480],
    ['say "hi"', 29],
    ["fourth", 20],
  ]),
  block("Slack", at(9, 47), at(9, 48), 59, [["general", 59]]),
  block("Away", at(12, 0), at(12, 31), 1860, [], true),
  block("Finder", at(12, 40), at(12, 41), 60),
];
const meetings: Meeting[] = [
  { start_ts: at(13, 0), end_ts: at(13, 30), title: "ACME weekly sync" },
  { start_ts: at(15, 0), end_ts: at(15, 0), title: "Zero" },
];
const projects: Project[] = [
  { id: 1, name: "ACME Portal", client: "ACME", color: "#f00", keywords: "acme-portal, checkout", billable: true, min_minutes: 30, rate: 1200 },
  { id: 2, name: "Internal", client: "", color: "#0f0", keywords: "", billable: false, min_minutes: 0, rate: 0 },
];

describe("the prompts", () => {
  it("keeps the system prompt byte for byte", () => {
    expect(SYSTEM_PROMPT.length).toBe(2719);
    expect(createHash("sha256").update(SYSTEM_PROMPT, "utf8").digest("hex")).toBe(
      "10bc2ede4c80444166e2a67782ca5c98de366878ab983019ce8264fc8aa23de9",
    );
  });

  it("writes the golden user prompt of a fixture day", () => {
    const lines = logLines(blocks, meetings);
    const prompt = userPrompt({ date: "2026-12-14", blocks, projects, meetings, dismissed: ["ACME Portal: Lunch", "Internal: Reading news"] }, lines);
    expect(prompt).toBe(
      [
        "Date: 2026-12-14",
        "Total active minutes: 43",
        "",
        "Projects:",
        "- ACME Portal (client: ACME; billable: true; min billing: 30m; hints: acme-portal, checkout)",
        "- Internal (client: internal; billable: false; hints: none)",
        "",
        "Activity log:",
        '[0] 09:05–09:47 (42m) Code — "checkout.ts — acme-portal" 30m, "cart-store.ts — acme-portal" 8m, "say "hi"" 0m',
        "[1] 12:00–12:31 (31m) AWAY",
        "[2] 12:40–12:41 (1m) Finder",
        '[3] 13:00–13:30 (30m) MEETING — "ACME weekly sync"',
        '[4] 15:00–15:00 (0m) MEETING — "Zero"',
        "",
        "The consultant reviewed and DISMISSED these drafts for this day — do not draft the same or similar entries again; leave that activity out entirely:",
        "- ACME Portal: Lunch",
        "- Internal: Reading news",
      ].join("\n"),
    );
    expect(systemText("nb", "granular")).toBe(
      `${SYSTEM_PROMPT}\n\nConsultant preferences: Write all entry descriptions in Norwegian (bokmål). Prefer a granular breakdown — typically 6–12 entries for a full day, splitting distinct tasks and meetings into their own entries.`,
    );
  });

  it("writes an empty log and no projects for a day of short blocks", () => {
    const short = [block("Code", at(9, 0), at(9, 1), 59)];
    const lines = logLines(short, []);
    expect(lines).toEqual([]);
    expect(userPrompt({ date: "2026-12-14", blocks: short, projects: [], meetings: [], dismissed: [] }, lines)).toBe(
      "Date: 2026-12-14\nTotal active minutes: 0\n\nProjects:\n- (none defined)\n\nActivity log:",
    );
    expect(activityLines([block("Away", at(9, 0), at(9, 10), 600, [], true)])).toEqual(["09:00–09:10 (10m) AWAY"]);
  });

  it.each([
    ['09:05–09:47 (42m) Code — "a (7m)" 30m', 42],
    ["12:00–12:31 (31m) AWAY", 31],
    ["no minutes here", 0],
  ])("reads the minutes of %j as %s", (line, minutes) => {
    expect(lineMinutes(line)).toBe(minutes);
  });
});

describe("preferences and languages", () => {
  it.each([
    ["en", "balanced", "en-US", "Write all entry descriptions in English."],
    ["xx", "balanced", "en-US", "Write all entry descriptions in English."],
    ["auto", "fewer", "nb-NO", "Write all entry descriptions in Norwegian (bokmål). Prefer fewer, broader entries — typically 2–4 for a full day."],
    ["auto", "other", "pt-BR", "Write all entry descriptions in Portuguese."],
    ["auto", "balanced", "ja-JP", "Write all entry descriptions in English."],
    ["en", "toString", "en-US", "Write all entry descriptions in English."],
    ["en", "constructor", "en-US", "Write all entry descriptions in English."],
    ["en", "__proto__", "en-US", "Write all entry descriptions in English."],
  ])("language %s, detail %s on %s", (language, detail, locale, expected) => {
    expect(preferencesText(language, detail, locale)).toBe(expected);
  });

  it.each([
    ["de", "nb-NO", "de"],
    ["xx", "en", "xx"],
    ["auto", "nn-NO", "nn"],
    ["auto", "no", "nb"],
    ["auto", "NB-no", "nb"],
    ["auto", "sv-SE", "sv"],
    ["auto", "ja-JP", "en"],
    ["auto", "", "en"],
  ])("resolveLanguage(%s) on %j gives %s", (value, locale, expected) => {
    expect(resolveLanguage(value, locale)).toBe(expected);
  });
});
