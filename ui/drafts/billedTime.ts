// New drafts never bill again what the day's exported entries already billed.
import type { Entry } from "../store/types";

const overlaps = (a: Entry, b: Entry) =>
  a.start_ts != null && a.end_ts != null && b.start_ts != null && b.end_ts != null && a.start_ts < b.end_ts && b.start_ts < a.end_ts;

/**
 * Takes the minutes of the day's exported entries out of the drafts of the same
 * project (names compared exactly): a re-analysis drafts the whole day again, so
 * without this, approving its drafts would bill those minutes a second time.
 *
 * Each exported entry's minutes come first off the drafts whose times overlap its
 * own, then off the project's other drafts, earliest first (drafts without times
 * last); an entry without times goes straight to the earliest. A draft left with
 * no minutes is dropped; the rest keep their order and every other field. Runs
 * after minimum billing, which would otherwise bill a project's minimum again on
 * the remainder. With this, a project's billed minutes over the day are at most the
 * larger of what was exported and what the new drafts found, never their sum.
 *
 *   drafts   [ACME 09-12 120m] [ACME 14-15 60m] [Beta 10-11 30m]
 *   exported [ACME 09-10 90m]
 *   result   [ACME 09-12  30m] [ACME 14-15 60m] [Beta 10-11 30m]
 */
export function leaveOutBilled(drafts: readonly Entry[], exported: readonly Entry[]): Entry[] {
  const left = drafts.map((d) => d.minutes);
  for (const billed of exported) {
    let budget = billed.minutes;
    const own = drafts
      .flatMap((d, i) => (d.project === billed.project ? [i] : []))
      .sort((a, b) => (drafts[a]!.start_ts ?? Infinity) - (drafts[b]!.start_ts ?? Infinity) || a - b);
    const order = [...own.filter((i) => overlaps(drafts[i]!, billed)), ...own.filter((i) => !overlaps(drafts[i]!, billed))];
    for (const i of order) {
      if (budget <= 0) break;
      const take = Math.min(left[i]!, budget);
      left[i] = left[i]! - take;
      budget -= take;
    }
  }
  return drafts.flatMap((d, i) => (left[i]! <= 0 ? [] : [left[i] === d.minutes ? d : { ...d, minutes: left[i]! }]));
}
