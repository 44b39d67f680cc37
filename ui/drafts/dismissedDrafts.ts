// A dismissed rule draft stays dismissed when the day is analyzed again.
import type { Entry } from "../store/types";

const covers = (dismissed: Entry, draft: Entry) =>
  dismissed.start_ts != null &&
  dismissed.end_ts != null &&
  draft.start_ts != null &&
  draft.end_ts != null &&
  dismissed.start_ts <= draft.start_ts &&
  draft.end_ts <= dismissed.end_ts;

/**
 * Leaves out the drafts of a project (names compared exactly) whose time lies
 * within that of a dismissed entry of the same project: the rules draft the same
 * day the same way each time, so without this a dismissed draft came back as a
 * new suggestion. A draft reaching past the dismissed time (work recorded since)
 * stays, as does every draft when the dismissed entry has no times. The language
 * model is told of dismissed drafts in its prompt instead.
 */
export function leaveOutDismissed(drafts: readonly Entry[], dismissed: readonly Entry[]): Entry[] {
  return drafts.filter((d) => !dismissed.some((x) => x.project === d.project && covers(x, d)));
}
