import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred, makeEntry } from "../../tests/ui/support/store/testFixtures";
import { LocalStorageBackend } from "../store/localStorageBackend";
import type { SettingsMap, Span } from "../store/types";
import { dayBounds } from "../kit/format";
import type { Backend } from "../store/backend";
import { setPageVisibility } from "../../tests/ui/support/kit/testVisibility";

/** Browser storage in memory, optionally posing as the shell. */
function makeBackend(live = false): LocalStorageBackend {
  const items = new Map<string, string>();
  const storage = {
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
  } as Storage;
  const b = new LocalStorageBackend(storage);
  Object.defineProperty(b, "live", { value: live });
  return b;
}

/** A fresh copy of the module, so the once-per-page start-up runs again. */
async function loadHook() {
  vi.resetModules();
  return (await import("./useAppRoot")).useAppRoot;
}

const flush = () =>
  act(async () => {
    for (let i = 0; i < 40; i++) await Promise.resolve();
  });

const entry = makeEntry;

// Taken before the fake timers replace it. Some start-up work goes through a module
// loaded on first use, which is real I/O that a loaded machine may take its time over.
const realTimeout = globalThis.setTimeout;
async function until(done: () => boolean, limitMs = 15_000): Promise<void> {
  const stepMs = 5;
  for (let waited = 0; !done() && waited < limitMs; waited += stepMs) {
    await act(() => new Promise<void>((resolve) => realTimeout(resolve, stepMs)));
  }
}


beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2024, 4, 14, 11, 0, 0));
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("start-up", () => {
  it("seeds today with the sample day once in the browser preview, also across mounts and reloads", async () => {
    const b = makeBackend();
    const insert = vi.spyOn(b, "insertSpans");
    let useAppRoot = await loadHook();
    const first = renderHook(() => useAppRoot(b));
    renderHook(() => useAppRoot(b));
    await flush();
    expect(insert).toHaveBeenCalledTimes(1);
    expect((await b.getSettings()).demo_seeded).toBe("1");
    expect(first.result.current.day.projects.map((p) => p.name)).toEqual([
      "ACME Portal",
      "Internal Admin",
      "Nordlys Brand Site",
    ]);
    expect(first.result.current.day.blocks.length).toBeGreaterThan(5);

    useAppRoot = await loadHook();
    renderHook(() => useAppRoot(b));
    await flush();
    expect(insert).toHaveBeenCalledTimes(1);
  });

  it("in the shell reads the permission and shows the permission banner when titles are denied", async () => {
    const b = makeBackend(true);
    vi.spyOn(b, "screenPermission").mockResolvedValue("denied");
    const insert = vi.spyOn(b, "insertSpans");
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    await flush();
    expect(result.current.day.titlesMissing).toBe(true);
    expect(insert).not.toHaveBeenCalled();
  });

  it("stops at a failing step without showing anything", async () => {
    const b = makeBackend();
    vi.spyOn(b, "listProjects").mockRejectedValue("database is locked");
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    await flush();
    expect(result.current.toast).toBeNull();
    expect(result.current.day.projects).toEqual([]);
  });
});

describe("writeSetting", () => {
  it("writes one key at a time, each with the newest value, and keeps different keys apart", async () => {
    const b = makeBackend();
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    await flush();
    const pending: { key: string; value: string; done: { resolve: () => void } }[] = [];
    vi.spyOn(b, "setSetting").mockImplementation((key, value) => {
      const done = deferred<void>();
      pending.push({ key, value, done });
      return done.promise;
    });
    act(() => {
      void result.current.settings.onChange("biz_name", "A");
      void result.current.settings.onChange("biz_name", "AB");
      void result.current.settings.onChange("biz_email", "x@y");
      void result.current.settings.onChange("biz_name", "ABC");
    });
    expect(result.current.settings.settings.biz_name).toBe("ABC");
    await flush();
    expect(pending.map((p) => [p.key, p.value])).toEqual([
      ["biz_name", "ABC"],
      ["biz_email", "x@y"],
    ]);
    pending[0]!.done.resolve();
    await flush();
    pending[2]!.done.resolve();
    await flush();
    pending[3]!.done.resolve();
    await flush();
    expect(pending.map((p) => p.value)).toEqual(["ABC", "x@y", "ABC", "ABC"]);
  });

  it("shows the error toast on a failed write, keeps the typed value and still runs later writes", async () => {
    const b = makeBackend();
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    await flush();
    const set = vi.spyOn(b, "setSetting").mockRejectedValueOnce("keyring refused");
    await act(async () => {
      await expect(result.current.settings.onChange("api_key", "sk-1")).resolves.toBeUndefined();
    });
    expect(result.current.toast).toEqual({
      text: "Couldn't save a setting — check Settings and try again.",
      tone: "error",
    });
    await flush();
    expect(result.current.settings.settings.api_key).toBe("sk-1");
    expect((await b.getSettings()).api_key).toBeUndefined();
    await act(() => result.current.settings.onChange("api_key", "sk-2"));
    expect(set).toHaveBeenLastCalledWith("api_key", "sk-2");
    expect((await b.getSettings()).api_key).toBe("sk-2");
  });
});

describe("settings read while writes are out", () => {
  it("keeps keys written since the read began, or still being written, and takes the rest from the read", async () => {
    const b = makeBackend(true);
    for (const [k, v] of [["onboarded", "1"], ["idle_threshold_secs", "150"], ["biz_name", "Old AS"]]) await b.setSetting(k!, v!);
    const real = b.getSettings.bind(b);
    const before = await real();
    const held = deferred<SettingsMap>();
    vi.spyOn(b, "getSettings").mockImplementationOnce(() => held.promise).mockImplementation(real);
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    await flush();
    // A keyring prompt holds the start-up read while the user edits.
    await act(() => result.current.settings.onChange("idle_threshold_secs", "600"));
    held.resolve(before);
    await flush();
    expect(result.current.settings.settings).toMatchObject({ idle_threshold_secs: "600", biz_name: "Old AS", onboarded: "1" });

    // A write still on its way when a later read answers with the old value.
    const slowWrite = deferred<void>();
    const set = vi.spyOn(b, "setSetting").mockImplementationOnce(() => slowWrite.promise);
    act(() => void result.current.settings.onChange("biz_name", "New AS"));
    await act(() => result.current.settings.onRefreshSettings());
    expect(result.current.settings.settings.biz_name).toBe("New AS");
    slowWrite.resolve();
    set.mockRestore();
    await b.setSetting("biz_name", "Elsewhere AS");
    await act(() => result.current.settings.onRefreshSettings());
    expect(result.current.settings.settings.biz_name).toBe("Elsewhere AS");
  });
});

describe("onboarding", () => {
  it("shows in the shell until finished, and the settings map then holds what it stored", async () => {
    const b = makeBackend(true);
    vi.spyOn(b, "screenPermission").mockResolvedValue("granted");
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    // The window shrinks first, through the shell's window module.
    await until(() => result.current.onboarding !== null);
    expect(result.current.onboarding).not.toBeNull();
    const stored = { reminder_enabled: "1", reminder_time: "17:15", onboarded: "1" };
    for (const [k, v] of Object.entries(stored)) await b.setSetting(k, v);
    act(() => result.current.onboarding!.onDone(stored));
    expect(result.current.onboarding).toBeNull();
    expect(result.current.settings.settings).toMatchObject(stored);
  });

  it("is not shown once onboarded, nor in the browser preview", async () => {
    for (const live of [true, false]) {
      const b = makeBackend(live);
      await b.setSetting("onboarded", live ? "1" : "0");
      const useAppRoot = await loadHook();
      const { result } = renderHook(() => useAppRoot(b));
      await flush();
      expect(result.current.onboarding).toBeNull();
    }
  });
});

describe("a refused setting", () => {
  it("keeps the typed text on screen, also when a newer value was written after it", async () => {
    const b = makeBackend();
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    await flush();
    await act(() => result.current.settings.onChange("biz_name", "Stored AS"));
    const first = deferred<void>();
    vi.spyOn(b, "setSetting").mockImplementationOnce(() => first.promise);
    act(() => {
      void result.current.settings.onChange("biz_name", "Refused");
      void result.current.settings.onChange("biz_name", "Newer");
    });
    first.reject("database is locked");
    await flush();
    expect(result.current.settings.settings.biz_name).toBe("Newer");
    vi.spyOn(b, "setSetting").mockRejectedValueOnce("database is locked");
    await act(() => result.current.settings.onChange("biz_name", "Refused again"));
    await flush();
    expect(result.current.settings.settings.biz_name).toBe("Refused again");
    expect((await b.getSettings()).biz_name).toBe("Newer");
    expect(result.current.toast?.tone).toBe("error");
  });
});

describe("derived values", () => {
  it("marks personal blocks by the stored keywords, by the default only when the key is absent", async () => {
    const b = makeBackend();
    await b.setSetting("demo_seeded", "1");
    const { start } = dayBounds("2024-05-14");
    await b.insertSpans([
      { start_ts: start + 3600, end_ts: start + 4500, app: "Google Chrome", title: "Cats — YouTube", idle: false },
      { start_ts: start + 7200, end_ts: start + 8100, app: "Code", title: "holiday.ts", idle: false },
    ]);
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    await flush();
    const personal = () => result.current.day.blocks.map((x) => x.personal === true);
    expect(personal()).toEqual([true, false]);
    await act(() => result.current.settings.onChange("personal_keywords", ""));
    expect(personal()).toEqual([false, false]);
    await act(() => result.current.settings.onChange("personal_keywords", "holiday"));
    expect(personal()).toEqual([false, true]);
    expect(result.current.day.hasApiKey).toBe(false);
    await act(() => result.current.settings.onChange("gateway_key", "  "));
    expect(result.current.day.hasApiKey).toBe(false);
  });
});

describe("toasts", () => {
  it("replaces the shown message at once and gives the new one its full five seconds", async () => {
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(makeBackend()));
    await flush();
    act(() => result.current.invoices.notify("First"));
    act(() => void vi.advanceTimersByTime(3000));
    act(() => result.current.invoices.notify("Second", "warn"));
    act(() => void vi.advanceTimersByTime(4999));
    expect(result.current.toast).toEqual({ text: "Second", tone: "warn" });
    act(() => void vi.advanceTimersByTime(1));
    expect(result.current.toast).toBeNull();
  });
});

describe("polling in the shell", () => {
  it("refreshes status always and the day only while today is shown in the day view", async () => {
    const b = makeBackend(true);
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    await flush();
    const status = vi.spyOn(b, "trackingStatus");
    const spans = vi.spyOn(b, "getSpans");
    const poll = async () => {
      await act(() => vi.advanceTimersByTimeAsync(30_000));
      await flush();
    };
    await poll();
    expect([status.mock.calls.length, spans.mock.calls.length]).toEqual([1, 1]);

    act(() => result.current.onNavigate("projects"));
    await poll();
    expect([status.mock.calls.length, spans.mock.calls.length]).toEqual([2, 1]);

    act(() => result.current.onNavigate("day"));
    act(() => result.current.day.onDateChange("2024-05-13"));
    await flush();
    const afterDateLoad = spans.mock.calls.length;
    await poll();
    expect([status.mock.calls.length, spans.mock.calls.length]).toEqual([3, afterDateLoad]);
  });

  it("keeps no timer while the window is hidden and polls at once when it is shown again", async () => {
    const b = makeBackend(true);
    const useAppRoot = await loadHook();
    renderHook(() => useAppRoot(b));
    await flush();
    const status = vi.spyOn(b, "trackingStatus");
    const spans = vi.spyOn(b, "getSpans");
    setPageVisibility("hidden");
    expect(vi.getTimerCount()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(5 * 60_000));
    expect(status).not.toHaveBeenCalled();
    setPageVisibility("visible");
    await flush();
    expect([status.mock.calls.length, spans.mock.calls.length]).toEqual([1, 1]);
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    await flush();
    expect(status).toHaveBeenCalledTimes(2);
  });

  it("keeps the day's data untouched when a poll brings the same, and moves only the clock", async () => {
    const b = makeBackend(true);
    await b.insertSpans([{ start_ts: dayBounds("2024-05-14").start + 3600, end_ts: dayBounds("2024-05-14").start + 7200, app: "Code", title: "a", idle: false }]);
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    await flush();
    const before = result.current.day;
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    await flush();
    const after = result.current.day;
    expect(after.blocks).toBe(before.blocks);
    expect(after.entries).toBe(before.entries);
    expect(after.projects).toBe(before.projects);
    expect([after.today, after.now - before.now]).toEqual(["2024-05-14", 30]);
  });
});

describe("shell status", () => {
  it("re-reads the permission on focus and toggles the pause through the backend", async () => {
    const b = makeBackend(true);
    let paused = false;
    vi.spyOn(b, "trackingStatus").mockImplementation(async () => ({
      paused,
      last_sample_ts: 0,
      titles_ok: true,
      platform: "linux",
    }));
    const setPaused = vi.spyOn(b, "setPaused").mockImplementation(async (p) => {
      paused = p;
    });
    const permission = vi.spyOn(b, "screenPermission").mockResolvedValue("granted");
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    await flush();
    expect(result.current.day.titlesMissing).toBe(false);
    permission.mockResolvedValue("denied");
    act(() => void window.dispatchEvent(new Event("focus")));
    await flush();
    expect(result.current.day.titlesMissing).toBe(true);
    await act(() => result.current.settings.onTogglePaused());
    expect(setPaused).toHaveBeenCalledWith(true);
    expect(result.current.status?.paused).toBe(true);
  });
});

describe("loadDay", () => {
  it("drops a load that finishes after another date was selected", async () => {
    const b = makeBackend();
    await b.upsertEntry(entry({ date: "2024-05-14", description: "today's" }));
    await b.upsertEntry(entry({ date: "2024-05-13", description: "yesterday's" }));
    await b.setSetting("demo_seeded", "1");
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    await flush();
    const slow = deferred<Span[]>();
    const real = b.getSpans.bind(b);
    vi.spyOn(b, "getSpans").mockImplementationOnce(() => slow.promise).mockImplementation(real);
    // A reload of today is still under way when the user steps back a day.
    act(() => void result.current.day.onSave(entry({ id: 1, date: "2024-05-14", description: "edited" })));
    await flush();
    act(() => result.current.day.onDateChange("2024-05-13"));
    await flush();
    expect(result.current.day.entries.map((e) => e.description)).toEqual(["yesterday's"]);
    slow.resolve([]);
    await flush();
    expect(result.current.day.date).toBe("2024-05-13");
    expect(result.current.day.entries.map((e) => e.description)).toEqual(["yesterday's"]);
  });
});

describe("a failed load", () => {
  it("of another date shows none of the day before; of the same date keeps what is shown", async () => {
    const b = makeBackend();
    await b.upsertEntry(entry({ date: "2024-05-14", description: "today's" }));
    const { start } = dayBounds("2024-05-14");
    await b.insertSpans([{ start_ts: start + 3600, end_ts: start + 4500, app: "Code", title: "a.ts", idle: false }]);
    await b.setSetting("demo_seeded", "1");
    const useAppRoot = await loadHook();
    const { result } = renderHook(() => useAppRoot(b));
    await flush();
    expect(result.current.day.blocks).toHaveLength(1);
    const failing = vi.spyOn(b, "entriesForDate").mockRejectedValue("database is locked");
    // Back to the day view reads the day again; that read fails too.
    act(() => result.current.onNavigate("projects"));
    act(() => result.current.onNavigate("day"));
    await flush();
    expect(failing).toHaveBeenCalled();
    expect(result.current.day.entries.map((e) => e.description)).toEqual(["today's"]);
    expect(result.current.day.blocks).toHaveLength(1);
    act(() => result.current.day.onDateChange("2024-05-13"));
    await flush();
    expect(result.current.day.date).toBe("2024-05-13");
    expect(result.current.day.entries).toEqual([]);
    expect(result.current.day.blocks).toEqual([]);
    failing.mockRestore();
  });
});

describe("day actions", () => {
  async function mounted(b: Backend) {
    const useAppRoot = await loadHook();
    const hook = renderHook(() => useAppRoot(b));
    await flush();
    return hook.result;
  }

  it("loads only the part of the sample day before now in the shell, replacing the day's spans", async () => {
    const b = makeBackend(true);
    const { start } = dayBounds("2024-05-14");
    await b.insertSpans([{ start_ts: start + 60, end_ts: start + 120, app: "Old", title: "", idle: false }]);
    const result = await mounted(b);
    await act(() => result.current.day.onSeedDemo());
    expect(result.current.confirm?.message).toBe(
      "Load the sample day into today? 1 activity captured there will be deleted and replaced.",
    );
    act(() => result.current.confirm!.onConfirm());
    await flush();
    expect(result.current.confirm).toBeNull();
    const now = Math.floor(Date.now() / 1000);
    const stored = await b.getSpans(start, start + 86400);
    expect(stored.some((s) => s.app === "Old")).toBe(false);
    expect(Math.max(...stored.map((s) => s.end_ts))).toBe(now);
    expect(stored.every((s) => s.start_ts < now)).toBe(true);
    expect(result.current.toast?.text).toBe("Sample day loaded.");
  });

  it("asks before clearing, saying what goes; cancelled keeps all, confirmed clears spans and every entry", async () => {
    const b = makeBackend();
    const result = await mounted(b);
    for (const status of ["approved", "exported", "suggested"] as const) await b.upsertEntry(entry({ status }));
    await b.upsertEntry(entry({ date: "2024-05-15" }));
    const clear = vi.spyOn(b, "clearSpans");
    await act(() => result.current.settings.onClearDay());
    expect(result.current.confirm).toMatchObject({
      message: "Clear today? 18 activities and 3 entries, 1 of them exported, will be deleted.",
      confirmLabel: "Clear day",
    });
    act(() => result.current.confirm!.onCancel());
    await flush();
    expect([result.current.confirm, clear.mock.calls.length]).toEqual([null, 0]);
    expect(await b.entriesForDate("2024-05-14")).toHaveLength(3);

    await act(() => result.current.settings.onClearDay());
    act(() => result.current.confirm!.onConfirm());
    await flush();
    expect(await b.entriesForDate("2024-05-14")).toEqual([]);
    expect(await b.entriesForDate("2024-05-15")).toHaveLength(1);
    expect(await b.getSpans(dayBounds("2024-05-14").start, dayBounds("2024-05-14").end)).toEqual([]);
    expect(result.current.toast).toEqual({ text: "Day cleared.", tone: "info" });
  });

  it("approves all drafts, dismisses with its toast, and reloads after each", async () => {
    const b = makeBackend();
    await b.setSetting("demo_seeded", "1");
    await b.upsertEntry(entry({ status: "suggested" }));
    await b.upsertEntry(entry({ status: "suggested" }));
    await b.upsertEntry(entry({ status: "dismissed" }));
    const result = await mounted(b);
    await act(() => result.current.day.onApproveAll());
    expect(result.current.day.entries.map((e) => e.status)).toEqual(["approved", "approved", "dismissed"]);
    await act(() => result.current.day.onDismiss(result.current.day.entries[0]!));
    expect(result.current.day.entries[0]!.status).toBe("dismissed");
    expect(result.current.toast?.text).toBe("Dismissed — it won't come back when you re-analyze.");
    act(() => result.current.day.onCopied("CSV"));
    expect(result.current.toast?.text).toBe("CSV copied to clipboard.");
  });

  type EntryAction = "onApprove" | "onDelete" | "onDismiss" | "onRestore";
  it.each<[EntryAction, string | null]>([
    ["onApprove", "approved"],
    ["onRestore", "suggested"],
    ["onDismiss", "dismissed"],
    ["onDelete", null],
  ])("%s changes the entry by its id and reloads; without an id it sends nothing", async (action, status) => {
    const b = makeBackend();
    await b.setSetting("demo_seeded", "1");
    await b.upsertEntry(entry({ status: "exported" }));
    const result = await mounted(b);
    const setStatus = vi.spyOn(b, "setEntryStatus");
    const remove = vi.spyOn(b, "deleteEntry");
    await act(() => result.current.day[action](entry({ id: null })));
    expect([setStatus.mock.calls, remove.mock.calls]).toEqual([[], []]);
    await act(() => result.current.day[action](result.current.day.entries[0]!));
    expect(result.current.day.entries.map((e) => e.status)).toEqual(status === null ? [] : [status]);
  });

  it("stores a new entry and an edit, and stops silently when a call fails", async () => {
    const b = makeBackend();
    await b.setSetting("demo_seeded", "1");
    const result = await mounted(b);
    await act(() => result.current.day.onSave(entry({ id: null, description: "new" })));
    const stored = result.current.day.entries[0]!;
    expect([stored.id, stored.description]).toEqual([1, "new"]);
    await act(() => result.current.day.onSave({ ...stored, description: "edited" }));
    expect(result.current.day.entries.map((e) => e.description)).toEqual(["edited"]);

    vi.spyOn(b, "setEntryStatus").mockRejectedValue("database is locked");
    const shown = result.current.day.entries;
    await act(() => result.current.day.onApprove(shown[0]!));
    expect(result.current.day.entries).toBe(shown);
    expect(result.current.toast).toBeNull();
  });

  it("saves and deletes projects, then lists them afresh", async () => {
    const b = makeBackend();
    await b.setSetting("demo_seeded", "1");
    const result = await mounted(b);
    const project = { name: "Beta", client: "", color: "#fff", keywords: "", billable: true, min_minutes: 0, rate: 0 };
    await act(() => result.current.day.onSaveProject(project));
    await act(() => result.current.projects.onSave({ ...project, name: "Alpha" }));
    expect(result.current.projects.projects.map((p) => p.name)).toEqual(["Alpha", "Beta"]);
    await act(() => result.current.projects.onDelete(result.current.projects.projects[1]!.id!));
    expect(result.current.projects.projects.map((p) => p.name)).toEqual(["Alpha"]);
  });

  it("loads the whole sample day for a day that is not today, and all of it in the browser preview", async () => {
    const shell = makeBackend(true);
    let result = await mounted(shell);
    act(() => result.current.day.onDateChange("2024-05-10"));
    await flush();
    await act(() => result.current.day.onSeedDemo());
    expect(result.current.confirm).toBeNull();
    const { start, end } = dayBounds("2024-05-10");
    const whole = await shell.getSpans(start, end);
    expect(whole).toHaveLength(86);
    expect(result.current.day.blocks.length).toBeGreaterThan(5);

    const preview = makeBackend();
    await preview.setSetting("demo_seeded", "1");
    result = await mounted(preview);
    await act(() => result.current.day.onSeedDemo());
    const today = dayBounds("2024-05-14");
    expect(await preview.getSpans(today.start, today.end)).toHaveLength(86);
  });

  it("clears an empty day at once, and asks for a day read afresh even when the shown one is empty", async () => {
    const b = makeBackend(true);
    const result = await mounted(b);
    const clear = vi.spyOn(b, "clearSpans");
    await act(() => result.current.settings.onClearDay());
    expect([result.current.confirm, clear.mock.calls.length]).toEqual([null, 1]);
    expect(result.current.toast?.text).toBe("Day cleared.");
    // Captured since the last load: the shown day is still empty.
    const { start } = dayBounds("2024-05-14");
    await b.insertSpans([{ start_ts: start + 3600, end_ts: start + 4000, app: "Code", title: "a", idle: false }]);
    expect(result.current.day.blocks).toEqual([]);
    await act(() => result.current.settings.onClearDay());
    expect(result.current.confirm?.message).toBe("Clear today? 1 activity will be deleted.");
    expect(clear).toHaveBeenCalledTimes(1);
  });

  it("clears the day the question was asked for, even when another day is shown by then", async () => {
    const b = makeBackend();
    await b.setSetting("demo_seeded", "1");
    await b.upsertEntry(entry({ date: "2024-05-14" }));
    await b.upsertEntry(entry({ date: "2024-05-13" }));
    const result = await mounted(b);
    await act(() => result.current.settings.onClearDay());
    act(() => result.current.day.onDateChange("2024-05-13"));
    act(() => result.current.confirm!.onConfirm());
    await flush();
    expect([(await b.entriesForDate("2024-05-14")).length, (await b.entriesForDate("2024-05-13")).length]).toEqual([0, 1]);
  });

  it("leaves a project of the user that shares a sample project's name exactly as it was", async () => {
    const b = makeBackend();
    await b.setSetting("demo_seeded", "1");
    const own = { name: "ACME Portal", client: "ACME", color: "#123456", keywords: "acme", billable: true, min_minutes: 15, rate: 1200 };
    const id = await b.upsertProject(own);
    const result = await mounted(b);
    await act(() => result.current.day.onSeedDemo());
    expect(await b.listProjects()).toEqual([
      { ...own, id },
      expect.objectContaining({ name: "Internal Admin" }),
      expect.objectContaining({ name: "Nordlys Brand Site", rate: 1250 }),
    ]);
    expect(result.current.day.projects).toHaveLength(3);
  });
});
