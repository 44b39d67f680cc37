import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DownloadEvent, KeptUpdateState, Update } from "../api/updater";
import { UpdateBanner } from "./UpdateBanner";
import { createUpdates, FIRST_CHECK_MS, UPDATE_INTERVAL_MS, type UpdateDeps, type UpdateState } from "./updateState";

/** A fake shell: each check answers with the next scripted release (or failure). */
function fakeShell(
  opts: {
    live?: boolean;
    releases?: Array<Partial<Update> | null | Error>;
    events?: DownloadEvent[];
    install?: () => Promise<void>;
    kept?: KeptUpdateState | Error;
  } = {},
) {
  const releases = [...(opts.releases ?? [])];
  const deps: UpdateDeps = {
    live: () => opts.live ?? true,
    check: vi.fn(async () => {
      const next = releases.shift() ?? null;
      if (next instanceof Error) throw next;
      if (next === null) return null;
      return {
        version: "0.2.0",
        currentVersion: "0.1.3",
        date: "",
        body: "",
        async downloadAndInstall(onEvent?: (e: DownloadEvent) => void) {
          for (const e of opts.events ?? []) onEvent?.(e);
          await (opts.install ?? (async () => {}))();
        },
        ...next,
      } as Update;
    }),
    relaunch: vi.fn(async () => {}),
    getVersion: vi.fn(async () => "0.1.3"),
    kept: vi.fn(async () => {
      if (opts.kept instanceof Error) throw opts.kept;
      return opts.kept ?? { enabled: true, last: "none" as const, ready: null };
    }),
  };
  const updates = createUpdates(deps);
  const seen: UpdateState[] = [];
  updates.subscribe(() => seen.push(updates.getUpdateState()));
  return { deps, updates, seen };
}

afterEach(() => vi.useRealTimers());

describe("update run", () => {
  it("goes checking → downloading with progress → ready", async () => {
    const { updates, seen } = fakeShell({
      releases: [{}],
      events: [
        { event: "Started", data: { contentLength: 400 } },
        { event: "Progress", data: { chunkLength: 100 } },
        { event: "Progress", data: { chunkLength: 300 } },
        { event: "Finished" },
      ],
    });
    await updates.checkForUpdates();
    expect(seen).toEqual([
      { phase: "checking" },
      { phase: "downloading", version: "0.2.0" },
      { phase: "downloading", version: "0.2.0", progress: 0.25 },
      { phase: "downloading", version: "0.2.0", progress: 1 },
      { phase: "ready", version: "0.2.0" },
    ]);
  });

  it("keeps progress absent when the length is unknown", async () => {
    const { updates, seen } = fakeShell({
      releases: [{}],
      events: [{ event: "Started", data: {} }, { event: "Progress", data: { chunkLength: 10 } }],
    });
    await updates.checkForUpdates();
    expect(seen.every((s) => s.progress === undefined)).toBe(true);
    expect(updates.getUpdateState().phase).toBe("ready");
  });

  it.each([
    ["no newer release", [null], { phase: "upToDate" }],
    ["a failing check", [new Error("update check failed: HTTP 500")], { phase: "error", error: "update check failed: HTTP 500" }],
  ] as const)("ends in the right phase after %s", async (_name, releases, final) => {
    const { updates } = fakeShell({ releases: [...releases] });
    await updates.checkForUpdates();
    expect(updates.getUpdateState()).toEqual(final);
  });

  it("records a rejected install text as the error", async () => {
    const { updates } = fakeShell({ releases: [{}], install: () => Promise.reject("update signature does not match the archive") });
    await updates.checkForUpdates();
    expect(updates.getUpdateState()).toEqual({ phase: "error", error: "update signature does not match the archive" });
  });

  it("shares one run between callers, and starts none once ready", async () => {
    let finish!: () => void;
    const { deps, updates } = fakeShell({ releases: [{}], install: () => new Promise<void>((r) => (finish = r)) });
    const a = updates.checkForUpdates();
    const b = updates.checkForUpdates();
    expect(b).toBe(a);
    await vi.waitFor(() => expect(updates.getUpdateState().phase).toBe("downloading"));
    expect(updates.checkForUpdates()).toBe(a);
    finish();
    await a;
    await updates.checkForUpdates();
    expect(deps.check).toHaveBeenCalledTimes(1);
    expect(updates.getUpdateState().phase).toBe("ready");
  });

  it("checks at 20 s and every 6 h, retrying after a failure", async () => {
    vi.useFakeTimers();
    const { deps, updates } = fakeShell({ releases: [new Error("offline"), null] });
    updates.scheduleUpdateChecks();
    updates.scheduleUpdateChecks();
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS - 1);
    expect(deps.check).toHaveBeenCalledTimes(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(deps.check).toHaveBeenCalledTimes(1);
    expect(updates.getUpdateState().phase).toBe("error");
    await vi.advanceTimersByTimeAsync(UPDATE_INTERVAL_MS - FIRST_CHECK_MS);
    expect(deps.check).toHaveBeenCalledTimes(2);
    expect(updates.getUpdateState().phase).toBe("upToDate");
  });

  // A page made again after the hidden window let the old one go.
  it.each<[string, KeptUpdateState | Error, UpdateState]>([
    ["a version installed and waiting", { enabled: true, last: "upToDate", ready: "0.2.0" }, { phase: "ready", version: "0.2.0" }],
    ["an earlier check that found nothing", { enabled: true, last: "upToDate", ready: null }, { phase: "upToDate" }],
    ["an earlier failed check", { enabled: true, last: "error", ready: null }, { phase: "error", error: "the last check failed" }],
    ["nothing run yet", { enabled: true, last: "none", ready: null }, { phase: "idle" }],
    ["a build without an endpoint", { enabled: false, last: "none", ready: null }, { phase: "off" }],
    ["a shell that cannot say", new Error("operation not allowed: updater:state"), { phase: "idle" }],
  ])("a new page starts from what the shell kept: %s", async (_name, kept, start) => {
    vi.useFakeTimers();
    const { deps, updates } = fakeShell({ kept, releases: [null] });
    updates.scheduleUpdateChecks();
    await vi.advanceTimersByTimeAsync(0);
    expect(updates.getUpdateState()).toEqual(start);
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS);
    // Waiting or off: the scheduled check starts nothing, so nothing is downloaded again.
    const checks = start.phase === "ready" || start.phase === "off" ? 0 : 1;
    expect(deps.check).toHaveBeenCalledTimes(checks);
  });

  it("a run started before the shell answered is not overwritten", async () => {
    let answer!: (k: KeptUpdateState) => void;
    const { deps, updates } = fakeShell({ releases: [null] });
    deps.kept = vi.fn(() => new Promise<KeptUpdateState>((r) => (answer = r)));
    updates.scheduleUpdateChecks();
    await updates.checkForUpdates();
    answer({ enabled: true, last: "error", ready: null });
    await Promise.resolve();
    expect(updates.getUpdateState()).toEqual({ phase: "upToDate" });
  });

  it("does nothing in the browser preview and reads the version as dev", async () => {
    vi.useFakeTimers();
    const { deps, updates, seen } = fakeShell({ live: false });
    updates.scheduleUpdateChecks();
    await updates.checkForUpdates();
    expect(vi.getTimerCount()).toBe(0);
    expect(seen).toEqual([]);
    expect(deps.kept).not.toHaveBeenCalled();
    expect(await updates.appVersion()).toBe("dev");
    expect(deps.getVersion).not.toHaveBeenCalled();
  });

  it("caches the version once read", async () => {
    const { deps, updates } = fakeShell();
    expect(await updates.appVersion()).toBe("0.1.3");
    expect(await updates.appVersion()).toBe("0.1.3");
    expect(deps.getVersion).toHaveBeenCalledTimes(1);
  });
});

describe("UpdateBanner", () => {
  it("shows only when ready, restarts with a busy button, and dismisses per instance", async () => {
    let settle!: (ok: boolean) => void;
    const { deps, updates } = fakeShell();
    deps.relaunch = vi.fn(() => new Promise<void>((res, rej) => (settle = (ok) => (ok ? res() : rej("restart failed")))));
    const view = render(<UpdateBanner updates={updates} />);
    expect(view.container).toBeEmptyDOMElement();
    act(() => updates.setUpdateState({ phase: "ready", version: "0.2.0" }));
    expect(screen.getByText("Pelmor 0.2.0 is ready.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Restart now" }));
    expect(screen.getByRole("button", { name: "Restarting…" })).toBeDisabled();
    await act(async () => settle(false));
    expect(screen.getByRole("button", { name: "Restart now" })).toBeEnabled();
    fireEvent.click(screen.getByRole("button", { name: "Dismiss — updates on next launch" }));
    expect(view.container).toBeEmptyDOMElement();
    view.unmount();
    render(<UpdateBanner updates={updates} />);
    expect(screen.getByText("Pelmor 0.2.0 is ready.")).toBeInTheDocument();
  });
});
