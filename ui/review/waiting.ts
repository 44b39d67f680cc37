// What the entries panel's waiting state says about a day that has no entries yet.
import type { Block } from "../capture/blocks";

/** Minutes of captured work after which an analysis is worth running. */
export const READY_MINUTES = 45;
/** A working block that ended less than this many seconds ago is still being captured. */
export const CAPTURING_WINDOW_SECS = 150;

export interface WaitingSummary {
  /** The latest block that is neither idle nor personal. */
  last: Block | null;
  capturing: boolean;
  capturedMinutes: number;
  ready: boolean;
  /** Fill of the progress bar, 4 to 100. */
  progress: number;
}

export function waitingSummary(blocks: readonly Block[], nowSecs: number): WaitingSummary {
  const working = blocks.filter((b) => !b.idle && !b.personal);
  const last = working.length > 0 ? working[working.length - 1] : null;
  const capturedMinutes = Math.round(working.reduce((sum, b) => sum + b.seconds, 0) / 60);
  return {
    last,
    capturing: last !== null && nowSecs - last.end_ts < CAPTURING_WINDOW_SECS,
    capturedMinutes,
    ready: capturedMinutes >= READY_MINUTES,
    progress: Math.max(4, Math.min(100, (capturedMinutes / READY_MINUTES) * 100)),
  };
}
