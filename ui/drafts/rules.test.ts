import { draftWithRules, shortContext, topKeys, UNASSIGNED } from "./rules";
import { matchProject, projectTerms, splitByProject } from "./matching";
import { formatClock } from "../kit/format";
import type { Project } from "../store/types";
import type { DraftBlock, DraftBlockTitle } from "./types";

const DATE = "2026-12-14";
const at = (h: number, m: number) => new Date(2026, 11, 14, h, m).getTime() / 1000;

function project(name: string, keywords = "", client = "", billable = true): Project {
  return { id: null, name, client, color: "#fff", keywords, billable, min_minutes: 0, rate: 0 };
}

function block(app: string, start: number, seconds: number, titles: [string, number][] = [], idle = false): DraftBlock {
  const list: DraftBlockTitle[] = titles.map(([title, secs]) => ({ title, seconds: secs }));
  return { start_ts: start, end_ts: start + seconds, seconds, app, idle, titles: list };
}

describe("projectTerms and matchProject", () => {
  it("splits, trims and lower-cases keywords, then appends name and client", () => {
    expect(projectTerms(project("ACME Portal", " acme-portal, ,Checkout ", "ACME"))).toEqual([
      "acme-portal", "checkout", "acme portal", "acme",
    ]);
    expect(projectTerms(project("Same", "", "Same"))).toEqual(["same", "same"]);
    expect(projectTerms(project("", "", ""))).toEqual([]);
  });

  it("matches by containment and gives ties to the earlier project", () => {
    const a = project("Alpha", "go");
    const b = project("Beta", "google");
    expect(matchProject("reading google docs", [a, b])).toEqual({ project: a, strength: 1 });
    expect(matchProject("google alpha", [a, b])).toEqual({ project: a, strength: 2 });
    expect(matchProject("nothing here", [a, b])).toEqual({ project: null, strength: 0 });
    expect(matchProject("google beta", [a, b])).toEqual({ project: b, strength: 2 });
  });
});

describe("splitByProject", () => {
  const acme = project("ACME Portal", "acme-portal");
  const beta = project("Beta", "beta-app");

  it("lets a title without a match follow the whole block, scaled to the block's seconds", () => {
    const shares = splitByProject(block("Code", at(9, 0), 1200, [["api.ts — acme-portal", 720], ["notes", 360]]), [acme]);
    expect(shares).toHaveLength(1);
    expect(shares[0].project).toBe(acme);
    expect(shares[0].strength).toBe(1);
    expect(shares[0].seconds).toBeCloseTo(1200, 9);
    expect(shares[0].titles.map((t) => t.title)).toEqual(["api.ts — acme-portal", "notes"]);
  });

  it("gives each project its own share in first-reached order; no titles gives one share", () => {
    const shares = splitByProject(block("Code", at(9, 0), 600, [["beta-app x", 300], ["acme-portal y", 200], ["beta-app z", 100]]), [acme, beta]);
    expect(shares.map((s) => [s.project?.name, s.seconds, s.titles.length])).toEqual([["Beta", 400, 2], ["ACME Portal", 200, 1]]);
    expect(splitByProject(block("beta-app", at(9, 0), 90), [acme, beta])).toEqual([
      { project: beta, strength: 2, seconds: 90, titles: [] },
    ]);
  });

  it("uses scale 1 when titles carry no seconds", () => {
    const shares = splitByProject(block("Code", at(9, 0), 120, [["x", 0]]), []);
    expect(shares).toEqual([{ project: null, strength: 0, seconds: 0, titles: [{ title: "x", seconds: 0 }] }]);
  });
});

describe("shortContext and topKeys", () => {
  const long = "a".repeat(49);
  it.each([
    ["api.ts — acme-portal", "api.ts"],
    ["Inbox – Mail", "Inbox"],
    ["Board | Jira", "Board"],
    ["my-file - Editor", "my-file"],
    ["no-spaces—here", "no-spaces—here"],
    ["  padded  ", "padded"],
    ["a".repeat(48), "a".repeat(48)],
    [long, `${"a".repeat(45)}…`],
    [`${long} — tail`, `${"a".repeat(45)}…`],
  ])("%j gives %j", (title, expected) => {
    expect(shortContext(title)).toBe(expected);
  });

  it("orders by value, keeping first-seen order for ties", () => {
    const map = new Map([["a", 1], ["b", 3], ["c", 1], ["d", 3]]);
    expect(topKeys(map, 3)).toEqual(["b", "d", "a"]);
    expect(topKeys(new Map(), 3)).toEqual([]);
  });
});

describe("draftWithRules", () => {
  const acme = project("ACME Portal", "acme-portal", "ACME");

  it("drafts the worked example: one 20-minute entry with summary and evidence", () => {
    const b = block("Code", at(9, 5), 1200, [["api.ts — acme-portal", 720], ["notes", 360]]);
    const [e, ...rest] = draftWithRules([b], [acme], DATE, 1);
    expect(rest).toEqual([]);
    expect(e).toEqual({
      id: null, date: DATE, start_ts: b.start_ts, end_ts: b.end_ts, minutes: 20,
      project: "ACME Portal", client: "ACME", billable: true, confidence: 0.9,
      description: `${formatClock(b.start_ts)}–${formatClock(b.end_ts)} · Code — api.ts; notes`,
      status: "suggested", source: "rules",
      evidence: ["api.ts — acme-portal (12m)", "notes (6m)"],
    });
    expect(e.description.startsWith("09:05–09:25 · ")).toBe(true);
  });

  it.each([
    ["a 59 s block is dropped", [block("Code", at(9, 0), 59), block("Code", at(10, 0), 300)], 300 / 60],
    ["a 60 s block counts", [block("Code", at(9, 0), 60), block("Code", at(10, 0), 240)], 300 / 60],
    ["an idle block is dropped", [block("Away", at(9, 0), 600, [], true), block("Code", at(10, 0), 300)], 300 / 60],
  ])("%s", (_name, blocks, minutes) => {
    const entries = draftWithRules(blocks, [], DATE, 1);
    expect(entries.map((e) => e.minutes)).toEqual([minutes]);
    expect(entries[0].start_ts).toBe(blocks[0].idle || blocks[0].seconds < 60 ? at(10, 0) : at(9, 0));
  });

  it.each([
    [299, 0],
    [300, 1],
  ])("a group of %s s gives %s entries, for projects and for unassigned work", (seconds, count) => {
    expect(draftWithRules([block("Code", at(9, 0), seconds)], [], DATE, 6)).toHaveLength(count);
    expect(draftWithRules([block("acme-portal", at(9, 0), seconds)], [acme], DATE, 6)).toHaveLength(count);
  });

  it.each([
    ["one project", [acme]],
    ["no project", []],
  ])("keeps a 300 s block with few titled seconds at its full length for %s", (_name, projects) => {
    const b = block("acme-portal", at(9, 0), 300, [["a", 1], ["b", 6]]);
    expect(splitByProject(b, projects).map((s) => s.seconds)).toEqual([300]);
    expect(draftWithRules([b], projects, DATE, 1).map((e) => e.minutes)).toEqual([5]);
  });

  it("gives unassigned work confidence 0.3, no client, not billable, and sorts by start", () => {
    const entries = draftWithRules([
      block("Slack", at(8, 0), 400, [["general", 400]]),
      block("Code", at(7, 0), 400, [["acme-portal", 400]]),
      block("Slack", at(11, 0), 400, [["random", 400]]),
    ], [acme], DATE, 6);
    expect(entries.map((e) => [e.project, e.client, e.billable, e.confidence])).toEqual([
      ["ACME Portal", "ACME", true, 0.9],
      [UNASSIGNED, "", false, 0.3],
    ]);
    const unassigned = entries[1];
    expect([unassigned.start_ts, unassigned.end_ts]).toEqual([at(8, 0), at(11, 0) + 400]);
    expect(unassigned.minutes).toBe(12);
  });

  it("keeps first-seen group order for entries that start together", () => {
    const beta = project("Beta", "beta-app");
    const entries = draftWithRules([
      block("Code", at(9, 0), 600, [["beta-app x", 300], ["acme-portal y", 300]]),
    ], [acme, beta], DATE, 1);
    expect(entries.map((e) => [e.project, e.start_ts])).toEqual([["Beta", at(9, 0)], ["ACME Portal", at(9, 0)]]);
  });

  // Each project drafts only its own share of a split block, never the whole block.
  it.each([
    ["10 + 5 minutes", 900, [600, 300], [["Beta", 10], ["ACME Portal", 5]]],
    ["10 + 5 minutes from titles carrying a third of the block", 900, [200, 100], [["Beta", 10], ["ACME Portal", 5]]],
    ["10 + 4 minutes: the 4-minute share stays under the floor", 840, [600, 240], [["Beta", 10]]],
  ])("drafts a block split %s as its shares", (_name, seconds, [betaSecs, acmeSecs], expected) => {
    const beta = project("Beta", "beta-app");
    const b = block("Code", at(9, 0), seconds, [["beta-app x", betaSecs], ["acme-portal y", acmeSecs]]);
    expect(draftWithRules([b], [acme, beta], DATE, 1).map((e) => [e.project, e.minutes])).toEqual(expected);
  });

  it.each([300, 324, 329, 1234.5])("gives a project group of %s s exactly 0.9", (seconds) => {
    const [e] = draftWithRules([block("acme-portal", at(9, 0), seconds)], [acme], DATE, 1);
    expect(e.confidence).toBe(0.9);
  });

  it("joins a project named Unassigned with unmatched work, taking the creator's flags", () => {
    const named = project(UNASSIGNED, "zzz", "Client", true);
    const entries = draftWithRules([
      block("zzz", at(9, 0), 200),
      block("Mail", at(10, 0), 200),
    ], [named], DATE, 1);
    expect(entries.map((e) => [e.project, e.client, e.billable, e.confidence, e.minutes])).toEqual([
      [UNASSIGNED, "Client", true, 0.3, 7],
    ]);
  });

  it("keeps projects that differ only in case apart", () => {
    const entries = draftWithRules([
      block("Code", at(9, 0), 300, [["Acme-one", 300]]),
      block("Code", at(10, 0), 300, [["acme-two", 300]]),
    ], [project("Acme", "one"), project("acme", "two")], DATE, 1);
    expect(entries.map((e) => e.project)).toEqual(["Acme", "acme"]);
  });

  it("summarises the top three apps and contexts, shortens long titles, keeps six evidence lines", () => {
    const long = "x".repeat(60);
    const titles: [string, number][] = [[long, 700], ["b — x", 600], ["c", 500], ["d", 400]];
    const entries = draftWithRules([
      block("Code", at(9, 0), 2200, titles),
      block("Term", at(10, 0), 300, [["e", 300]]),
      block("Mail", at(11, 0), 200, [["f", 100], ["g", 20]]),
      block("Docs", at(12, 0), 100, [["h", 100]]),
    ], [], DATE, 1);
    expect(entries).toHaveLength(1);
    const [, summary] = entries[0].description.split(" · ");
    expect(summary).toBe(`Code, Term, Mail — ${"x".repeat(45)}…; b; c`);
    // The fourth title of a share adds nothing to the contexts.
    expect(entries[0].evidence).toEqual([`${long} (12m)`, "b — x (10m)", "c (8m)", "e (5m)", "f (2m)", "h (2m)"]);
    expect(entries[0].evidence.some((l) => l.startsWith("d "))).toBe(false);
  });

  it("writes the summary without a dash when no titles were seen and evidence at least 1m", () => {
    const entries = draftWithRules([block("Code", at(9, 0), 310, [["t", 10]])], [], DATE, 1);
    expect(entries[0].description.endsWith(" · Code — t")).toBe(true);
    expect(entries[0].evidence).toEqual(["t (1m)"]);
    const bare = draftWithRules([block("Code", at(9, 0), 310)], [], DATE, 1);
    expect(bare[0].description.endsWith(" · Code")).toBe(true);
    expect(bare[0].evidence).toEqual([]);
  });

  it("gives nothing for nothing", () => {
    expect(draftWithRules([], [acme], DATE, 6)).toEqual([]);
  });
});
