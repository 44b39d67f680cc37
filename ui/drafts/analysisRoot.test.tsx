// The analysis run as the root drives it: the Analyze action, the re-analysis
// confirmation, a date change that has not finished loading, and a run stopped or
// timed out.
import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { LocalStorageBackend } from "../store/localStorageBackend";
import { makeEntry } from "../../tests/ui/support/store/testFixtures";
import type { EntryStatus, Span } from "../store/types";
import { REWRITE_LABEL, RULES_USED } from "./analysis";
import { MODEL_CALL_MS } from "./modelDeadlines";
import { STOPPED } from "./runStop";
import { endlessService, PING } from "../../tests/fakes/endlessStream";

const TODAY = "2024-05-14";
const YESTERDAY = "2024-05-13";

/** A fresh root module, so the once-per-page start-up (which seeds the sample day) runs again. */
async function mountRoot(backend: LocalStorageBackend) {
  vi.resetModules();
  const { useAppRoot } = await import("../app/useAppRoot");
  const root = renderHook(() => useAppRoot(backend));
  await settle();
  return root;
}

const settle = () =>
  act(async () => {
    for (let i = 0; i < 50; i++) await Promise.resolve();
  });

const statuses = async (backend: LocalStorageBackend, date: string) =>
  (await backend.entriesForDate(date)).map((e) => `${e.status} ${e.project}`).sort();

/** Holds the run's store until the returned function is called. */
function holdStore(backend: LocalStorageBackend): () => void {
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  const store = backend.storeAnalysis.bind(backend);
  vi.spyOn(backend, "storeAnalysis").mockImplementation(async (date, entries, deleteIds, exportedIds) => {
    await held;
    return store(date, entries, deleteIds, exportedIds);
  });
  return release;
}

async function addEntries(backend: LocalStorageBackend, date: string, list: [EntryStatus, string][]) {
  for (const [status, project] of list) await backend.upsertEntry(makeEntry({ date, status, project }));
}

let backend: LocalStorageBackend;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2024, 4, 14, 17, 0, 0));
  localStorage.clear();
  backend = new LocalStorageBackend(localStorage);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("Analyze in the root", () => {
  it("asks before rewriting reviewed entries; cancel keeps the day, confirm rewrites it", async () => {
    await addEntries(backend, TODAY, [["approved", "A1"], ["exported", "E1"], ["dismissed", "D1"], ["suggested", "S1"]]);
    const before = await statuses(backend, TODAY);
    const { result } = await mountRoot(backend);
    expect(result.current.day.blocks.length).toBeGreaterThan(0);

    await act(async () => result.current.day.onAnalyze());
    await settle();
    expect(result.current.confirm).toMatchObject({
      message:
        "Re-analyzing rewrites this day's entries, including 1 you already approved. The 1 exported entry stays as it is, and its time is not drafted again. Continue?",
      confirmLabel: REWRITE_LABEL,
    });
    act(() => result.current.confirm!.onCancel());
    expect(result.current.confirm).toBeNull();
    expect(await statuses(backend, TODAY)).toEqual(before);

    await act(async () => result.current.day.onAnalyze());
    await settle();
    act(() => result.current.confirm!.onConfirm());
    await settle();
    expect(result.current.confirm).toBeNull();
    const after = await backend.entriesForDate(TODAY);
    expect(after.filter((e) => e.status !== "suggested").map((e) => `${e.status} ${e.project}`)).toEqual(["exported E1", "dismissed D1"]);
    expect(after.filter((e) => e.status === "suggested").every((e) => e.source === "rules")).toBe(true);
    expect(after.some((e) => e.project === "S1")).toBe(false);
    expect(result.current.day.entries).toEqual(after);
    expect(result.current.toast?.text).toBe(RULES_USED);
    expect(result.current.day).toMatchObject({ analyzing: false, streamDrafts: null, analyzeGen: 1 });
  });

  it("leaves the day exactly as it was when storing a confirmed re-analysis fails", async () => {
    await addEntries(backend, TODAY, [["approved", "A1"], ["suggested", "S1"]]);
    const before = await statuses(backend, TODAY);
    // The store refuses, once armed, every write of the entries that takes A1 away.
    let armed = false;
    const refusing = {
      getItem: (k: string) => localStorage.getItem(k),
      removeItem: (k: string) => localStorage.removeItem(k),
      setItem: (k: string, v: string) => {
        if (armed && k === "pelmor.entries" && !v.includes('"A1"')) throw new Error("quota exceeded");
        localStorage.setItem(k, v);
      },
    } as Storage;
    const { result } = await mountRoot(new LocalStorageBackend(refusing));

    await act(async () => result.current.day.onAnalyze());
    await settle();
    armed = true;
    act(() => result.current.confirm!.onConfirm());
    await settle();
    expect(result.current.toast).toEqual({ text: "Analysis failed: quota exceeded", tone: "error" });
    expect(await statuses(backend, TODAY)).toEqual(before);
  });

  it("never drafts the previous day's blocks under a newly selected date still loading", async () => {
    const { result } = await mountRoot(backend);
    expect(result.current.day.blocks.length).toBeGreaterThan(0);
    // Yesterday's spans are held back, so today's blocks stay in the root meanwhile.
    let release!: (spans: Span[]) => void;
    vi.spyOn(backend, "getSpans").mockReturnValueOnce(new Promise((resolve) => (release = resolve)));

    act(() => result.current.day.onDateChange(YESTERDAY));
    expect(result.current.day.date).toBe(YESTERDAY);
    await act(async () => result.current.day.onAnalyze());
    await settle();
    expect(await backend.entriesForDate(YESTERDAY)).toEqual([]);
    expect([result.current.toast, result.current.confirm, result.current.day.analyzeGen]).toEqual([null, null, 0]);

    release([]);
    await settle();
    await act(async () => result.current.day.onAnalyze());
    await settle();
    expect(result.current.toast?.text).toBe("Nothing captured for this day yet.");
    expect(await backend.entriesForDate(YESTERDAY)).toEqual([]);
  });

  it("lets another day show its own entries while a run is busy, and stores the run's drafts under its day", async () => {
    await addEntries(backend, YESTERDAY, [["approved", "Old work"]]);
    const { result } = await mountRoot(backend);
    const release = holdStore(backend);

    await act(async () => result.current.day.onAnalyze());
    await settle();
    expect(result.current.day).toMatchObject({ analyzing: true, otherDayAnalyzing: false });

    act(() => result.current.day.onDateChange(YESTERDAY));
    await settle();
    expect(result.current.day).toMatchObject({ date: YESTERDAY, analyzing: false, streamDrafts: null, otherDayAnalyzing: true });
    expect(result.current.day.entries.map((e) => e.project)).toEqual(["Old work"]);

    release();
    await settle();
    expect(result.current.day).toMatchObject({ analyzing: false, otherDayAnalyzing: false });
    expect(await statuses(backend, YESTERDAY)).toEqual(["approved Old work"]);
    expect((await statuses(backend, TODAY)).length).toBeGreaterThan(0);
    expect(result.current.day.entries.map((e) => e.project)).toEqual(["Old work"]);
  });

  it("keeps an inline edit open on another day when a run of today ends", async () => {
    await addEntries(backend, YESTERDAY, [["approved", "Old work"]]);
    await backend.setSetting("onboarded", "1");
    const release = holdStore(backend);
    vi.resetModules();
    const { AppRoot } = await import("../app/AppRoot");
    render(<AppRoot backend={backend} />);
    await settle();

    fireEvent.click(screen.getByRole("button", { name: "Analyze day" }));
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Previous day" }));
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Edit entry" }));
    fireEvent.change(screen.getByLabelText("Description"), { target: { value: "Half typed" } });

    release();
    await settle();
    expect((await statuses(backend, TODAY)).length).toBeGreaterThan(0);
    expect(screen.getByLabelText("Description")).toHaveValue("Half typed");
  });
});

describe("a run that is stopped or times out", () => {
  /** A key is set, and the model's stream never ends by itself. */
  async function endlessRun() {
    await addEntries(backend, TODAY, [["approved", "A1"], ["suggested", "S1"]]);
    await backend.setSetting("api_key", "sk-ant-test");
    const service = endlessService();
    vi.stubGlobal("fetch", service.fetch);
    const store = vi.spyOn(backend, "storeAnalysis");
    return { service, store, before: await statuses(backend, TODAY) };
  }
  afterEach(() => vi.unstubAllGlobals());

  it("Stop in the day view ends the run at once, its request aborted, stores nothing and says so", async () => {
    const { service, store, before } = await endlessRun();
    await backend.setSetting("onboarded", "1");
    vi.resetModules();
    const { AppRoot } = await import("../app/AppRoot");
    render(<AppRoot backend={backend} />);
    await settle();

    fireEvent.click(screen.getByRole("button", { name: "Re-analyze day" }));
    await settle();
    fireEvent.click(screen.getByRole("button", { name: REWRITE_LABEL }));
    await service.opened;
    await settle();
    expect(screen.getByRole("button", { name: "Reading your day…" })).toBeDisabled();

    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    await settle();
    expect(service.signals[0]!.aborted).toBe(true);
    expect(screen.getByText(STOPPED)).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Stop" })).toBeNull();
    expect(screen.getByRole("button", { name: "Re-analyze day" })).toBeEnabled();
    expect(store).not.toHaveBeenCalled();
    expect(await statuses(backend, TODAY)).toEqual(before);
  });

  it("a model that only sends pings is given up after 3 minutes, the day unchanged", async () => {
    vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout"] });
    vi.setSystemTime(new Date(2024, 4, 14, 17, 0, 0));
    const { service, store, before } = await endlessRun();
    const { result } = await mountRoot(backend);
    await act(async () => result.current.day.onAnalyze());
    await settle();
    act(() => result.current.confirm!.onConfirm());
    await service.opened;
    for (let t = 0; t < MODEL_CALL_MS; t += 10_000) {
      service.push(PING);
      await act(() => vi.advanceTimersByTimeAsync(10_000));
    }
    await settle();
    expect(result.current.toast).toEqual({
      text: "Analysis timed out: the AI service gave no answer within 3 minutes — the day is unchanged.",
      tone: "error",
    });
    expect(result.current.day).toMatchObject({ analyzing: false, streamDrafts: null, analyzeGen: 0 });
    expect(service.signals[0]!.aborted).toBe(true);
    expect(store).not.toHaveBeenCalled();
    expect(await statuses(backend, TODAY)).toEqual(before);
  });
});
