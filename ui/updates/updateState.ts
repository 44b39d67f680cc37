// The interface's side of self-update: one shared UpdateState, a single-flight
// check-and-install run, and its schedule (20 s after start, then every 6 h).
// Nothing here is stored; the shell keeps what the page must not forget when it
// is let go and made again (a version installed and waiting, the last outcome),
// and a new page starts from that.
import type { DownloadEvent, KeptUpdateState, Update } from "../api/updater";

/** "off": the build names no update endpoint, so nothing can be checked. */
export type UpdatePhase = "idle" | "checking" | "upToDate" | "downloading" | "ready" | "error" | "off";

export interface UpdateState {
  phase: UpdatePhase;
  version?: string;
  progress?: number;
  error?: string;
}

export const FIRST_CHECK_MS = 20_000;
export const UPDATE_INTERVAL_MS = 360 * 60 * 1000;

/** What the run needs from the shell; each module loads on first use. */
export interface UpdateDeps {
  live: () => boolean;
  check: () => Promise<Update | null>;
  relaunch: () => Promise<void>;
  getVersion: () => Promise<string>;
  kept: () => Promise<KeptUpdateState>;
}

/** The state a new page starts from; the failure's own message stays in the shell. */
export function stateFromKept(kept: KeptUpdateState): UpdateState | null {
  if (!kept.enabled) return { phase: "off" };
  if (kept.ready) return { phase: "ready", version: kept.ready };
  if (kept.last === "upToDate") return { phase: "upToDate" };
  if (kept.last === "error") return { phase: "error", error: "the last check failed" };
  return null;
}

export function createUpdates(deps: UpdateDeps) {
  let currentUpdateState: UpdateState = { phase: "idle" };
  const updateListeners = new Set<() => void>();
  let updateInFlight: Promise<void> | null = null;
  let cachedAppVersion: string | null = null;
  let updateChecksScheduled = false;

  function setUpdateState(state: UpdateState) {
    currentUpdateState = state;
    for (const listener of [...updateListeners]) listener();
  }

  async function runUpdate(): Promise<void> {
    setUpdateState({ phase: "checking" });
    try {
      const update = await deps.check();
      if (!update) {
        setUpdateState({ phase: "upToDate" });
        return;
      }
      const version = update.version;
      setUpdateState({ phase: "downloading", version });
      let total = 0;
      let received = 0;
      await update.downloadAndInstall((event: DownloadEvent) => {
        if (event.event === "Started") {
          total = event.data.contentLength ?? 0;
        } else if (event.event === "Progress") {
          received += event.data.chunkLength;
          if (total > 0) setUpdateState({ phase: "downloading", version, progress: received / total });
        }
      });
      setUpdateState({ phase: "ready", version });
    } catch (e) {
      setUpdateState({ phase: "error", error: e instanceof Error ? e.message : String(e) });
    }
  }

  function checkForUpdates(): Promise<void> {
    if (!deps.live()) return Promise.resolve();
    const phase = currentUpdateState.phase;
    if (phase === "off") return Promise.resolve();
    if (phase === "downloading" || phase === "ready") return updateInFlight ?? Promise.resolve();
    if (!updateInFlight) {
      const run = runUpdate();
      updateInFlight = run;
      void run.finally(() => {
        if (updateInFlight === run) updateInFlight = null;
      });
    }
    return updateInFlight;
  }

  return {
    getUpdateState: () => currentUpdateState,
    setUpdateState,
    subscribe(listener: () => void) {
      updateListeners.add(listener);
      return () => void updateListeners.delete(listener);
    },
    runUpdate,
    checkForUpdates,
    relaunchApp: () => deps.relaunch(),
    async appVersion(): Promise<string> {
      if (cachedAppVersion !== null) return cachedAppVersion;
      if (!deps.live()) return (cachedAppVersion = "dev");
      const version = await deps.getVersion();
      cachedAppVersion = version;
      return version;
    },
    scheduleUpdateChecks() {
      if (updateChecksScheduled || !deps.live()) return;
      updateChecksScheduled = true;
      // Unless a run has started meanwhile; a shell that cannot say leaves "idle".
      deps.kept().then(
        (kept) => {
          const state = stateFromKept(kept);
          if (state && currentUpdateState.phase === "idle" && !updateInFlight) setUpdateState(state);
        },
        () => undefined,
      );
      setTimeout(() => void checkForUpdates(), FIRST_CHECK_MS);
      setInterval(() => void checkForUpdates(), UPDATE_INTERVAL_MS);
    },
  };
}

export type Updates = ReturnType<typeof createUpdates>;
