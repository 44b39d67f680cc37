import { clockOnDate, toSuggestedEntry } from "./suggested";
import { chooseEngine, gatewayModelId } from "./engine";
import { partialReporter } from "./partials";
import { isCompleteDraft, type AiDraftEntry } from "./schema";

const DATE = "2026-12-14";
const local = (d: number, h: number, m: number) => new Date(2026, 11, d, h, m).getTime() / 1000;

function draft(minutes: number, sources: number[], extra: Partial<AiDraftEntry> = {}): AiDraftEntry {
  return { project: "ACME", client: "Acme", description: "Did it.", start: "09:00", end: "10:30", minutes, billable: true, confidence: 0.7, sources, ...extra };
}

describe("toSuggestedEntry", () => {
  const lines = ["a (20m)", "b (15m)", "c (50m)", "d (0m)", "e (100m)", "f (90m)", "g (110m)", "h", "i", "j"];
  const minutes = [20, 15, 50, 0, 100, 90, 110, 0, 0, 0];

  it.each([
    ["caps at ⌈35 × 1.1⌉ then rounds", 90, [0, 1], 6, 42],
    ["caps 50 cited minutes at 56", 90, [2], 1, 56],
    ["caps 90 cited minutes at 100", 200, [5], 1, 100],
    ["caps 100 cited minutes at 111", 200, [4], 1, 111],
    ["caps 110 cited minutes at 122", 200, [6], 1, 122],
    ["counts a repeated source once", 90, [0, 0, 1], 1, 39],
    ["keeps the model's minutes below the cap", 30, [2], 1, 30],
    ["keeps the model's minutes without a valid source", 90, [99], 6, 90],
    ["keeps the model's minutes when the cited lines have none", 90, [3], 6, 90],
  ])("%s", (_name, draftMinutes, sources, step, expected) => {
    expect(toSuggestedEntry(draft(draftMinutes, sources), DATE, step, lines, minutes).minutes).toBe(expected);
  });

  it("fills the entry and writes cited lines in ascending order as evidence", () => {
    const e = toSuggestedEntry(draft(30, [2, 0, 2, -1, 10], { confidence: 1.4, project: "Not a project" }), DATE, 6, lines, minutes);
    expect(e).toEqual({
      id: null, date: DATE, start_ts: local(14, 9, 0), end_ts: local(14, 10, 30), minutes: 30,
      project: "Not a project", client: "Acme", description: "Did it.", billable: true, confidence: 1,
      status: "suggested", source: "ai", evidence: ["a (20m)", "c (50m)"],
    });
    expect(toSuggestedEntry(draft(30, [99], { confidence: -0.2 }), DATE, 6, lines, minutes)).toMatchObject({ confidence: 0, evidence: [] });
  });
});

describe("clockOnDate", () => {
  it.each([
    ["7:05", local(14, 7, 5)],
    [" 09:30 ", local(14, 9, 30)],
    ["24:00", local(15, 0, 0)],
    ["9:75", local(14, 10, 15)],
    ["07.05", null],
    ["7:5", null],
    ["123:00", null],
    ["", null],
    ["9:00pm", null],
  ])("%j gives %s", (clock, expected) => {
    expect(clockOnDate(DATE, clock)).toBe(expected);
  });
});

describe("engines", () => {
  it.each([
    ["pelmor-ai", "anthropic/claude-haiku-4.5"],
    ["claude-haiku-4-5", "anthropic/claude-haiku-4.5"],
    ["claude-haiku-4-5-claude-haiku-4-5", "anthropic/claude-haiku-4.5-claude-haiku-4-5"],
    ["claude-opus-5", "anthropic/claude-opus-5"],
    ["vendor/model", "vendor/model"],
  ])("gatewayModelId(%s) is %s", (id, expected) => {
    expect(gatewayModelId(id)).toBe(expected);
  });

  it("prefers the gateway key and maps the default engine for each service", () => {
    expect(chooseEngine("gw", "sk", "pelmor-ai")).toEqual({ service: "gateway", key: "gw", model: "anthropic/claude-haiku-4.5" });
    expect(chooseEngine("", "sk", "pelmor-ai")).toEqual({ service: "anthropic", key: "sk", model: "claude-haiku-4-5" });
    expect(chooseEngine("", "sk", "claude-opus-5")).toEqual({ service: "anthropic", key: "sk", model: "claude-opus-5" });
  });
});

describe("partial drafts", () => {
  const complete = draft(10, [0]);

  it("checks types only", () => {
    expect(isCompleteDraft(complete)).toBe(true);
    expect(isCompleteDraft({ ...complete, confidence: 7, minutes: 1.5 })).toBe(true);
    expect(isCompleteDraft({ ...complete, sources: [0, "1"] })).toBe(false);
    expect(isCompleteDraft({ ...complete, billable: "yes" })).toBe(false);
    const { end: _end, ...partial } = complete;
    expect(isCompleteDraft(partial)).toBe(false);
    expect(isCompleteDraft(null)).toBe(false);
    expect(isCompleteDraft([complete])).toBe(false);
  });

  it("reports only growing counts, without the last item", () => {
    const reports: number[][] = [];
    const feed = partialReporter((drafts) => reports.push(drafts.map((d) => d.minutes)));
    feed({ entries: [complete] });
    feed({});
    feed({ entries: "x" });
    feed({ entries: [draft(1, []), draft(2, []), draft(3, [])] });
    feed({ entries: [draft(1, []), draft(2, []), { project: "grow" }] });
    feed({ entries: [draft(1, []), { project: "broken" }, draft(3, []), {}] });
    feed({ entries: [draft(1, []), draft(2, []), draft(3, []), {}] });
    expect(reports).toEqual([[1, 2], [1, 2, 3]]);
  });
});
