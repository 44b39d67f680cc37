// The two steps every draft passes through, whichever engine wrote it.
import type { Entry, Project } from "../store/types";

/**
 * Whole minutes on the billing step: never less than one step, never less than one
 * minute. Halves round up (7.5 minutes on a 5-minute step give 10).
 */
export function roundMinutes(minutes: number, step: number): number {
  if (step <= 1) return Math.max(1, Math.round(minutes));
  return Math.max(step, Math.round(minutes / step) * step);
}

/**
 * Raises each entry to the `min_minutes` of the first project with exactly its name.
 * Returns a new list; entries that need no change are passed on as they are. The
 * minimum ignores the billing step and the billable flags on purpose.
 */
export function applyMinimumBilling(entries: readonly Entry[], projects: readonly Project[]): Entry[] {
  return entries.map((entry) => {
    const minimum = projects.find((p) => p.name === entry.project)?.min_minutes ?? 0;
    return minimum > 0 && entry.minutes < minimum ? { ...entry, minutes: minimum } : entry;
  });
}
