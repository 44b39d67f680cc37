// The page's one instance of the update run, over the shell's modules.
import { backend } from "../kit/ipcBackend";
import { createUpdates } from "./updateState";

export const updates = createUpdates({
  live: () => backend.live,
  check: async () => (await import("../api/updater")).check(),
  relaunch: async () => (await import("../api/process")).relaunch(),
  getVersion: async () => (await import("../api/app")).getVersion(),
  kept: async () => (await import("../api/updater")).keptState(),
});

export const { checkForUpdates, relaunchApp, appVersion, scheduleUpdateChecks, setUpdateState } = updates;
