// The day view's figures and the breakdown bar under the entries, from blocks and entries.
import { activeSeconds, awaySeconds, personalSeconds, type Block } from "../capture/blocks";
import type { Entry } from "../store/types";

/** Every entry but the dismissed ones: what the figures, breakdown and export see. */
export function shownEntries(entries: readonly Entry[]): Entry[] {
  return entries.filter((e) => e.status !== "dismissed");
}

/** Minutes of the billable entries among the given ones, suggestions included. */
export function billableMinutes(entries: readonly Entry[]): number {
  return entries.reduce((sum, e) => (e.billable ? sum + e.minutes : sum), 0);
}

export function totalMinutes(entries: readonly Entry[]): number {
  return entries.reduce((sum, e) => sum + e.minutes, 0);
}

export interface BreakdownPart {
  label: string;
  color: string;
  minutes: number;
}

/** Parts under this many minutes are left out of the bar and its legend. */
export const BREAKDOWN_MIN_MINUTES = 3;

/**
 * The breakdown parts of the day in their fixed order, without those under 3 minutes;
 * empty when nothing is left. Unallocated time never goes below zero.
 */
export function breakdownParts(blocks: readonly Block[], shown: readonly Entry[]): BreakdownPart[] {
  const personal = Math.round(personalSeconds(blocks) / 60);
  const away = Math.round(awaySeconds(blocks) / 60);
  const active = Math.round(activeSeconds(blocks) / 60);
  const billable = billableMinutes(shown);
  const internal = totalMinutes(shown) - billable;
  const parts: BreakdownPart[] = [
    { label: "Billable", color: "var(--color-billable)", minutes: billable },
    { label: "Internal", color: "#7cc0f0", minutes: internal },
    { label: "Personal", color: "#5a5a63", minutes: personal },
    { label: "Away", color: "#3a3a41", minutes: away },
    { label: "Unallocated", color: "#2b2b30", minutes: Math.max(0, active - billable - internal - personal) },
  ];
  return parts.filter((p) => p.minutes >= BREAKDOWN_MIN_MINUTES);
}
