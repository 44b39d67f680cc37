// Which partial answers of a streamed call become partial drafts.
import { isCompleteDraft, type AiDraftEntry } from "./schema";

/**
 * Returns the function to feed each partial answer to. It reports the complete drafts
 * before the last one (which may still be growing), and only when their count grew:
 * reports never shrink, and the final draft never arrives as a partial.
 */
export function partialReporter(report: (drafts: AiDraftEntry[]) => void): (partial: unknown) => void {
  let reported = 0;
  return (partial) => {
    const entries = typeof partial === "object" && partial !== null ? (partial as { entries?: unknown }).entries : undefined;
    if (!Array.isArray(entries) || entries.length < 2) return;
    const complete = entries.slice(0, -1).filter(isCompleteDraft);
    if (complete.length <= reported) return;
    reported = complete.length;
    report(complete);
  };
}
