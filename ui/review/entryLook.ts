// How an entry is coloured and marked in the review lists: pure lookups over the projects.
import type { Entry, Project } from "../store/types";

/** Colour of work whose project is not (or no longer) one of the user's projects. */
export const UNLISTED_PROJECT_COLOR = "#8f939b";

/** The first project with exactly this name, if any. */
export function findProject(name: string, projects: readonly Project[]): Project | undefined {
  return projects.find((p) => p.name === name);
}

export function projectColor(name: string, projects: readonly Project[]): string {
  return findProject(name, projects)?.color ?? UNLISTED_PROJECT_COLOR;
}

/** True when the entry is billed at exactly its project's (non-zero) minimum. */
export function isAtMinimumBilling(entry: Entry, projects: readonly Project[]): boolean {
  const minimum = findProject(entry.project, projects)?.min_minutes ?? 0;
  return minimum > 0 && entry.minutes === minimum;
}

/** Settled entries are approved or exported; only suggestions are still open. */
export function isSettled(entry: Entry): boolean {
  return entry.status !== "suggested";
}

export const CONFIDENCE_HIGH = 0.7;
export const CONFIDENCE_MEDIUM = 0.45;

/** Fill colour of the confidence meter for a value between 0 and 1. */
export function confidenceColor(value: number): string {
  if (value >= CONFIDENCE_HIGH) return "var(--color-billable)";
  if (value >= CONFIDENCE_MEDIUM) return "#A87B23";
  return "var(--color-vermilion)";
}

/** A share between 0 and 1 as a whole percentage. */
export function percent(value: number): number {
  return Math.round(value * 100);
}
