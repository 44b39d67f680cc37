import { shellBridge } from "./bridge";
import { invoke } from "./core";

/** One event of a download: the total length first, then one per received chunk. */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export interface Update {
  version: string;
  currentVersion: string;
  date: string;
  body: string;
  /** Downloads, verifies and installs the release the check found. */
  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void>;
}

interface ReleaseInfo {
  version: string;
  currentVersion: string;
  date: string;
  body: string;
}

/** What the shell keeps of the updater across page loads. */
export interface KeptUpdateState {
  /** False in a build with no update endpoint. */
  enabled: boolean;
  /** The outcome of the shell's last run. */
  last: "none" | "upToDate" | "error";
  /** A newer version installed and waiting for the restart. */
  ready: string | null;
}

export function keptState(): Promise<KeptUpdateState> {
  return invoke<KeptUpdateState>("updater:state");
}

// Unique across page loads of one run: the shell may still send to older ids.
let nextRid = Date.now() * 1000;

/** The newer release at the build's update endpoint, or null when there is none. */
export async function check(): Promise<Update | null> {
  const info = await invoke<ReleaseInfo | null>("updater:check");
  if (!info) return null;
  return {
    ...info,
    async downloadAndInstall(onEvent) {
      const rid = nextRid++;
      const stop = onEvent ? shellBridge()?.on(`updater:progress:${rid}`, (e) => onEvent(e as DownloadEvent)) : undefined;
      try {
        await invoke<null>("updater:download_and_install", { rid });
      } finally {
        stop?.();
      }
    },
  };
}
