// Stopping an analysis run, and what the user is told when a run ends early. A run
// stops or times out only while it drafts, before anything is stored, so the day is
// always as it was.
import { DeadlineError } from "../kit/deadline";
import type { ToastTone } from "../kit/viewProps";
import { serviceMessage } from "./serviceMessage";

export const STOPPED = "Analysis stopped — the day is unchanged.";

/** The reason a run is stopped with. */
export class AnalysisStopped extends Error {
  constructor() {
    super("Analysis stopped");
    this.name = "AnalysisStopped";
  }
}

/** Hands each run its signal; `stop` stops the latest run (a finished one ignores it). */
export function runSwitch(): { begin: () => AbortSignal; stop: () => void } {
  let current: AbortController | null = null;
  return {
    begin: () => {
      current = new AbortController();
      return current.signal;
    },
    stop: () => current?.abort(new AnalysisStopped()),
  };
}

/** The toast for a run that ended on `error`: stopped, timed out, or failed. */
export function endedEarly(error: unknown): { text: string; tone: ToastTone } {
  if (error instanceof AnalysisStopped) return { text: STOPPED, tone: "info" };
  if (error instanceof DeadlineError) return { text: `Analysis timed out: ${error.message} — the day is unchanged.`, tone: "error" };
  return { text: `Analysis failed: ${serviceMessage(error)}`, tone: "error" };
}
