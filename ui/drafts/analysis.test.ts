// @vitest-environment node
import {
  analysisOn,
  analyzeDay,
  blocksAreForDate,
  startAnalysis,
  NO_RUN,
  NOTHING_CAPTURED,
  NOTHING_DRAFTED,
  RULES_USED,
  type AnalysisBackend,
  type AnalysisHost,
  type AnalysisRun,
  type ReviewedCount,
  rewriteMessage,
} from "./analysis";
import type { ToastTone } from "../kit/viewProps";
import type { Block } from "../capture/blocks";
import type { Entry, EntryStatus, Project, SettingsMap } from "../store/types";
import { startScriptedServer, type ScriptedServer } from "../../tests/fakes/scriptedServer";
import { anthropicError, anthropicStream } from "../../tests/fakes/anthropicWire";
import { gatewayError, gatewayStream } from "../../tests/fakes/gatewayWire";

const DATE = "2026-12-14";
const at = (h: number, m: number) => new Date(2026, 11, 14, h, m).getTime() / 1000;
const category = { key: "build", label: "Building", color: "#8b96ff", muted: "#8b96ff1e" };

function block(app: string, start: number, seconds: number, title: string, extra: Partial<Block> = {}): Block {
  return { start_ts: start, end_ts: start + seconds, seconds, app, idle: false, category, titles: [{ title, seconds }], ...extra };
}

const acme: Project = { id: 1, name: "ACME", client: "Acme AS", color: "#f00", keywords: "acme", billable: true, min_minutes: 30, rate: 0 };

function stored(id: number, status: EntryStatus, project = "ACME", description = `entry ${id}`): Entry {
  return {
    id, date: DATE, start_ts: null, end_ts: null, minutes: 30, project, client: "", description,
    billable: true, confidence: 0.5, status, source: "rules", evidence: [],
  };
}

/** A backend that keeps the day's entries in memory and logs every call. */
class FakeBackend implements AnalysisBackend {
  readonly live = false;
  calls: string[] = [];
  replaced: Entry[] = [];
  failStore: unknown = null;
  failRead = false;
  constructor(public entries: Entry[] = []) {}
  async entriesForDate(date: string): Promise<Entry[]> {
    this.calls.push(`read ${date}`);
    if (this.failRead) throw "database is locked";
    return this.entries.map((e) => ({ ...e }));
  }
  /** All or nothing, as the core's one transaction. */
  async storeAnalysis(date: string, entries: Entry[], deleteIds: number[], exportedIds: number[]): Promise<Entry[]> {
    this.calls.push(`store ${date} ${entries.length} [${deleteIds.join(",")}] [${exportedIds.join(",")}]`);
    if (this.failStore) throw this.failStore;
    this.replaced = entries;
    this.entries = this.entries.filter((e) => !deleteIds.includes(e.id!));
    return entries.map((e, i) => ({ ...e, id: 100 + i }));
  }
}

interface Recorder {
  host: AnalysisHost;
  toasts: [string, ToastTone | undefined][];
  states: AnalysisRun[];
  confirmations: (ReviewedCount | null)[];
  calls: string[];
}

function recorder(backend: FakeBackend, blocks: Block[], settings: SettingsMap = {}): Recorder {
  let state: AnalysisRun = NO_RUN;
  const r: Recorder = {
    toasts: [], states: [], confirmations: [], calls: backend.calls,
    host: {
      date: DATE, blocks, projects: [acme], meetings: [], settings,
      notify: (text, tone) => r.toasts.push([text, tone]),
      loadDay: async (d) => void backend.calls.push(`load ${d}`),
      setAnalysis: (update) => {
        state = update(state);
        r.states.push(state);
      },
      askConfirmation: (count) => r.confirmations.push(count),
    },
  };
  return r;
}

const last = (r: Recorder) => r.states[r.states.length - 1];
const workDay = () => [block("Code", at(9, 0), 1500, "acme api"), block("Mail", at(10, 0), 600, "inbox")];

describe("startAnalysis", () => {
  it("refuses a day without active blocks", async () => {
    const backend = new FakeBackend();
    const r = recorder(backend, [block("Away", at(9, 0), 600, "x", { idle: true })]);
    const run = vi.fn();
    await startAnalysis(r.host, backend, run);
    expect(r.toasts).toEqual([[NOTHING_CAPTURED, "warn"]]);
    expect(backend.calls).toEqual([]);
    expect(run).not.toHaveBeenCalled();
  });

  it.each([
    ["asks before rewriting approved and exported entries", [stored(1, "approved"), stored(2, "exported"), stored(3, "dismissed")], [{ approved: 1, exported: 1 }], 0],
    ["asks when only exported entries are there", [stored(2, "exported"), stored(5, "exported")], [{ approved: 0, exported: 2 }], 0],
    ["runs at once without reviewed entries", [stored(3, "dismissed"), stored(4, "suggested")], [], 1],
  ])("%s", async (_name, entries, confirmations, runs) => {
    const backend = new FakeBackend(entries);
    const r = recorder(backend, [block("Code", at(9, 0), 60, "x", { personal: true })]);
    const run = vi.fn();
    await startAnalysis(r.host, backend, run);
    expect(r.confirmations).toEqual(confirmations);
    expect(run).toHaveBeenCalledTimes(runs);
    expect(r.toasts).toEqual([]);
  });

  it("starts nothing and shows nothing when the entries cannot be read", async () => {
    const backend = new FakeBackend([stored(1, "approved")]);
    backend.failRead = true;
    const r = recorder(backend, workDay());
    const run = vi.fn();
    await startAnalysis(r.host, backend, run);
    expect([r.toasts, r.confirmations, run.mock.calls]).toEqual([[], [], []]);
  });
});

describe("analyzeDay by rules", () => {
  it("stores the drafts, deletes the approved entries and keeps the exported in one call, then reloads", async () => {
    const backend = new FakeBackend([stored(1, "approved"), stored(2, "exported", "Beta"), stored(3, "dismissed"), stored(4, "suggested")]);
    const r = recorder(backend, workDay(), { api_key: "   " });
    await analyzeDay(r.host, backend);
    expect(backend.calls).toEqual([`read ${DATE}`, `store ${DATE} 2 [1] [2]`, `load ${DATE}`]);
    expect(r.toasts).toEqual([[RULES_USED, "info"]]);
    expect(backend.replaced.map((e) => [e.project, e.minutes, e.source])).toEqual([["ACME", 30, "rules"], ["Unassigned", 12, "rules"]]);
    expect(r.states[0]).toMatchObject({ analyzing: true, streamDrafts: null });
    expect(last(r)).toEqual({ analyzing: false, streamDrafts: null, analyzeGen: 1, date: DATE });
  });

  it("drafts nothing from personal blocks and stores or deletes nothing", async () => {
    const backend = new FakeBackend([stored(1, "approved")]);
    const r = recorder(backend, [block("Code", at(9, 0), 1500, "acme", { personal: true }), block("Mail", at(10, 0), 299, "x")]);
    await analyzeDay(r.host, backend);
    expect(backend.calls).toEqual([`read ${DATE}`]);
    expect(r.toasts).toEqual([[RULES_USED, "info"], [NOTHING_DRAFTED, "warn"]]);
    expect(last(r)).toEqual({ analyzing: false, streamDrafts: null, analyzeGen: 0, date: DATE });
  });

  it.each([
    ["0", 6],
    ["abc", 6],
    ["", 6],
    ["1", 7],
    ["15", 15],
  ])("reads rounding_minutes %j as step %s", async (rounding, minutes) => {
    const backend = new FakeBackend();
    const r = recorder(backend, [block("Mail", at(9, 0), 420, "x")], { rounding_minutes: rounding });
    await analyzeDay(r.host, backend);
    expect(backend.replaced.map((e) => e.minutes)).toEqual([minutes]);
  });

  it.each([
    ["a text", "UNIQUE constraint failed", "Analysis failed: UNIQUE constraint failed"],
    ["an error object", new Error("disk I/O error"), "Analysis failed: disk I/O error"],
  ])("shows a failed store given as %s, no reload, no new generation", async (_name, failure, toast) => {
    const backend = new FakeBackend([stored(1, "approved"), stored(2, "exported", "Beta")]);
    backend.failStore = failure;
    const r = recorder(backend, workDay());
    await analyzeDay(r.host, backend);
    expect(backend.calls).toEqual([`read ${DATE}`, `store ${DATE} 2 [1] [2]`]);
    expect(r.toasts[r.toasts.length - 1]).toEqual([toast, "error"]);
    expect(last(r)).toEqual({ analyzing: false, streamDrafts: null, analyzeGen: 0, date: DATE });
  });

  it("stops at a failure of the reload: the stored day stays, no new generation", async () => {
    const backend = new FakeBackend([stored(1, "approved"), stored(2, "exported", "Beta"), stored(3, "approved")]);
    const r = recorder(backend, workDay());
    r.host.loadDay = () => Promise.reject("no such table: spans");
    await analyzeDay(r.host, backend);
    expect(backend.calls).toEqual([`read ${DATE}`, `store ${DATE} 2 [1,3] [2]`]);
    expect(backend.replaced).toHaveLength(2);
    expect(r.toasts[r.toasts.length - 1]).toEqual(["Analysis failed: no such table: spans", "error"]);
    expect(last(r)).toEqual({ analyzing: false, streamDrafts: null, analyzeGen: 0, date: DATE });
  });
});

describe("analyzeDay around billed and dismissed entries, by rules", () => {
  const timed = (e: Entry, start: number, end: number, minutes = e.minutes): Entry => ({ ...e, start_ts: start, end_ts: end, minutes });
  // ACME 09:00-09:25 (25 min, billed at the minimum of 30) and Mail 10:00-10:10 (12 min, unassigned).
  it.each([
    ["an exported ACME entry with times", [timed(stored(2, "exported"), at(9, 0), at(9, 25))], [["Unassigned", 12]]],
    ["an exported ACME entry without times", [stored(2, "exported")], [["Unassigned", 12]]],
    ["an exported ACME entry of fewer minutes", [stored(2, "exported", "ACME", "part"), ].map((e) => ({ ...e, minutes: 18 })), [["ACME", 12], ["Unassigned", 12]]],
    ["an exported entry of another project", [stored(2, "exported", "Beta")], [["ACME", 30], ["Unassigned", 12]]],
    ["a dismissed ACME draft of the same time", [timed(stored(3, "dismissed"), at(9, 0), at(9, 25))], [["Unassigned", 12]]],
    ["a dismissed ACME draft of earlier, shorter work", [timed(stored(3, "dismissed"), at(9, 0), at(9, 20))], [["ACME", 30], ["Unassigned", 12]]],
    ["a dismissed ACME entry without times", [stored(3, "dismissed")], [["ACME", 30], ["Unassigned", 12]]],
    ["a dismissed Beta draft of the same time", [timed(stored(3, "dismissed", "Beta"), at(9, 0), at(9, 25))], [["ACME", 30], ["Unassigned", 12]]],
  ])("with %s drafts %j", async (_name, entries, drafted) => {
    const backend = new FakeBackend(entries);
    const r = recorder(backend, workDay());
    await analyzeDay(r.host, backend);
    expect(backend.replaced.map((e) => [e.project, e.minutes])).toEqual(drafted);
  });

  it("drafts nothing from a day that is billed in full, and deletes nothing", async () => {
    const backend = new FakeBackend([stored(1, "approved", "Unassigned"), stored(2, "exported"), { ...stored(4, "exported", "Unassigned"), minutes: 12 }]);
    const r = recorder(backend, workDay());
    await analyzeDay(r.host, backend);
    expect(backend.calls).toEqual([`read ${DATE}`]);
    expect(r.toasts[r.toasts.length - 1]).toEqual([NOTHING_DRAFTED, "warn"]);
  });
});

describe("rewriteMessage", () => {
  it.each([
    [{ approved: 2, exported: 0 }, "Re-analyzing rewrites this day's entries, including 2 you already approved. Continue?"],
    [
      { approved: 1, exported: 1 },
      "Re-analyzing rewrites this day's entries, including 1 you already approved. The 1 exported entry stays as it is, and its time is not drafted again. Continue?",
    ],
    [
      { approved: 0, exported: 3 },
      "Re-analyzing rewrites this day's suggestions. The 3 exported entries stay as they are, and their time is not drafted again. Continue?",
    ],
  ])("for %j says %j", (count, text) => {
    expect(rewriteMessage(count)).toBe(text);
  });
});

describe("a day whose blocks have not loaded yet", () => {
  // The root still holds the previous day's blocks for a moment after the date changed.
  const yesterdays = [block("Code", at(9, 0) - 86400, 1500, "acme api")];

  it.each([
    ["startAnalysis", (r: Recorder, b: FakeBackend) => startAnalysis(r.host, b, () => void analyzeDay(r.host, b))],
    ["analyzeDay", (r: Recorder, b: FakeBackend) => analyzeDay(r.host, b)],
  ])("%s drafts, stores and shows nothing", async (_name, act) => {
    const backend = new FakeBackend([stored(1, "suggested")]);
    const r = recorder(backend, yesterdays);
    await act(r, backend);
    expect([backend.calls, r.toasts, r.states, r.confirmations]).toEqual([[], [], [], []]);
  });

  it.each([
    ["the day's own blocks", [block("Code", at(0, 0), 60, "x"), block("Code", at(23, 59), 60, "y")], true],
    ["no blocks at all", [], true],
    ["a block of the day before", [block("Code", at(0, 0) - 60, 60, "x")], false],
    ["a block of the day after", [block("Code", at(0, 0) + 86400, 60, "x")], false],
  ])("blocksAreForDate with %s is %s", (_name, blocks, expected) => {
    expect(blocksAreForDate(blocks, DATE)).toBe(expected);
  });
});

describe("analyzeDay by the language model", () => {
  let server: ScriptedServer;
  beforeEach(async () => {
    server = await startScriptedServer();
  });
  afterEach(async () => {
    await server.close();
  });
  const transport = async () => ({ endpoints: { gateway: `${server.origin}/v4/ai`, anthropic: `${server.origin}/v1` }, locale: "en" });

  it("streams partial drafts with minimum billing, then stores the final ones", async () => {
    const draft = (project: string, minutes: number, sources: number[]) => ({
      project, client: "", description: `${project} work`, start: "09:00", end: "09:25",
      minutes, billable: true, confidence: 0.9, sources,
    });
    server.enqueue(gatewayStream(JSON.stringify({ entries: [draft("ACME", 10, [0]), draft("Mail", 10, [1])] }), { deltaChars: 10, sliceBytes: 80 }));
    const backend = new FakeBackend([stored(3, "dismissed", "News", "Read the paper")]);
    const r = recorder(backend, workDay(), { gateway_key: " gw ", api_key: "sk", rounding_minutes: "1" });
    await analyzeDay(r.host, backend, transport);
    const streamed = [...new Set(r.states.map((s) => s.streamDrafts))].filter((d): d is Entry[] => d !== null);
    expect(streamed.map((d) => d.map((e) => [e.project, e.minutes]))).toEqual([[["ACME", 30]]]);
    expect(backend.replaced.map((e) => [e.project, e.minutes, e.source])).toEqual([["ACME", 30], ["Mail", 10]].map((x) => [...x, "ai"]));
    expect(r.toasts).toEqual([]);
    expect(server.requests[0].headers.authorization).toBe("Bearer gw");
    expect(server.requests[0].body).toContain("- News: Read the paper");
    expect(last(r)).toEqual({ analyzing: false, streamDrafts: null, analyzeGen: 1, date: DATE });
  });

  it("takes what exported entries billed out of the model's drafts, streamed and stored, and keeps dismissed ones its own affair", async () => {
    const draft = (project: string, minutes: number, sources: number[]) => ({
      project, client: "", description: `${project} work`, start: "09:00", end: "09:25",
      minutes, billable: true, confidence: 0.9, sources,
    });
    const entries = [draft("ACME", 25, [0]), draft("Mail", 10, [1]), draft("Other", 5, [1])];
    server.enqueue(gatewayStream(JSON.stringify({ entries }), { deltaChars: 10, sliceBytes: 80 }));
    const exported = { ...stored(2, "exported"), minutes: 20 };
    const dismissed = { ...stored(3, "dismissed", "Mail", "Mail work"), start_ts: at(9, 0), end_ts: at(10, 30) };
    const backend = new FakeBackend([exported, dismissed]);
    const r = recorder(backend, workDay(), { gateway_key: "gw", rounding_minutes: "1" });
    await analyzeDay(r.host, backend, transport);
    const streamed = [...new Set(r.states.map((s) => s.streamDrafts))].filter((d): d is Entry[] => d !== null);
    // ACME: the minimum of 30, less the 20 already billed.
    expect(streamed.map((d) => d.map((e) => [e.project, e.minutes]))).toEqual([[["ACME", 10]], [["ACME", 10], ["Mail", 10]]]);
    expect(backend.replaced.map((e) => [e.project, e.minutes])).toEqual([["ACME", 10], ["Mail", 10], ["Other", 5]]);
    expect(backend.calls[1]).toBe(`store ${DATE} 3 [] [2]`);
    expect(server.requests[0].body).toContain("- Mail: Mail work");
  });

  it("lists only the run's own day's meetings, whatever the host still holds", async () => {
    server.enqueue(gatewayStream(JSON.stringify({ entries: [] })));
    const backend = new FakeBackend();
    const r = recorder(backend, workDay(), { gateway_key: "gw" });
    r.host.meetings = [
      { start_ts: at(13, 0) - 86400, end_ts: at(13, 30) - 86400, title: "ACME weekly sync" },
      { start_ts: at(11, 0), end_ts: at(11, 15), title: "Standup" },
    ];
    await analyzeDay(r.host, backend, transport);
    expect(server.requests[0].body).toContain("Standup");
    expect(server.requests[0].body).not.toContain("ACME weekly sync");
  });

  it("shows the drafter's failure and changes nothing", async () => {
    server.enqueue(anthropicError(401, "authentication_error", "invalid x-api-key"));
    const backend = new FakeBackend([stored(1, "approved")]);
    const r = recorder(backend, workDay(), { api_key: "sk-bad" });
    await analyzeDay(r.host, backend, transport);
    expect(r.toasts).toEqual([["Analysis failed: invalid x-api-key", "error"]]);
    expect(backend.calls).toEqual([`read ${DATE}`]);
    expect(last(r)).toEqual({ analyzing: false, streamDrafts: null, analyzeGen: 0, date: DATE });
  });

  const now = { "retry-after": "0" };
  it.each([
    ["a wrong Anthropic key", { api_key: "sk-bad" }, [anthropicError(401, "authentication_error", "invalid x-api-key")], "invalid x-api-key"],
    ["a wrong gateway key", { gateway_key: "gw-bad" }, [gatewayError(401, "authentication_error", "Invalid API key")], "Invalid API key"],
    ["Anthropic overloaded on every try", { api_key: "sk" }, Array(3).fill(anthropicError(529, "overloaded_error", "Overloaded", now)), "Overloaded"],
    ["the gateway failing on every try", { gateway_key: "gw" }, Array(3).fill(gatewayError(500, "internal_server_error", "Upstream failed", now)), "Upstream failed"],
    ["an Anthropic stream's error event", { api_key: "sk" }, [anthropicStream("{", { errorEvent: { type: "overloaded_error", message: "Overloaded" } })], "Overloaded"],
    ["a gateway stream's error event", { gateway_key: "gw" }, [gatewayStream("{", { errorEvent: { type: "overloaded_error", message: "Overloaded" } })], "Overloaded"],
  ])("tells the service's own message after %s", async (_case, keys, replies, message) => {
    server.enqueue(...replies);
    const backend = new FakeBackend();
    const r = recorder(backend, workDay(), keys);
    await analyzeDay(r.host, backend, transport);
    expect(r.toasts).toEqual([[`Analysis failed: ${message}`, "error"]]);
  });

  it("clears partial drafts shown before a stream fails", async () => {
    const text = JSON.stringify({ entries: [1, 2, 3].map((n) => ({ project: `P${n}`, client: "", description: "d", start: "", end: "", minutes: 5, billable: false, confidence: 1, sources: [] })) });
    server.enqueue(anthropicStream(text, { deltaChars: 20, stopAfterDeltas: Math.ceil(text.length / 20) - 1 }));
    const backend = new FakeBackend();
    const r = recorder(backend, workDay(), { api_key: "sk" });
    await analyzeDay(r.host, backend, transport);
    expect(r.states.some((s) => s.streamDrafts !== null && s.streamDrafts.length > 0)).toBe(true);
    expect(r.toasts).toEqual([["Analysis failed: No object generated: could not parse the response.", "error"]]);
    expect(backend.calls).toEqual([`read ${DATE}`]);
    expect(last(r).streamDrafts).toBeNull();
  });
});

describe("analysisOn", () => {
  const drafts = [stored(1, "suggested")];
  const running: AnalysisRun = { analyzing: true, streamDrafts: drafts, analyzeGen: 2, date: DATE };
  it.each([
    ["the run's own day", running, DATE, { analyzing: true, streamDrafts: drafts, analyzeGen: 2, otherDayAnalyzing: false }],
    ["another day while it runs", running, "2026-12-13", { analyzing: false, streamDrafts: null, analyzeGen: 0, otherDayAnalyzing: true }],
    ["another day after it ended", { ...running, analyzing: false, streamDrafts: null }, "2026-12-13", { analyzing: false, streamDrafts: null, analyzeGen: 0, otherDayAnalyzing: false }],
    ["any day before the first run", NO_RUN, DATE, { analyzing: false, streamDrafts: null, analyzeGen: 0, otherDayAnalyzing: false }],
  ])("shows %s", (_case, run, date, shown) => {
    expect(analysisOn(run, date)).toEqual(shown);
  });
});
