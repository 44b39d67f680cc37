// The texts of one row of the projects list.
import type { Project } from "../store/types";
import { formatNumberNo } from "../kit/format";

export function clientLabel(project: Project): string {
  return project.client === "" ? "No client" : project.client;
}

export function lacksKeywords(project: Project): boolean {
  return project.keywords.trim() === "";
}

/** "≥ 30m", or null when there is no minimum. */
export function minimumLabel(project: Project): string | null {
  return project.min_minutes > 0 ? `\u2265 ${project.min_minutes}m` : null;
}

/** "1 200 kr/h" (no-break space), or "default rate" for 0. */
export function rateLabel(project: Project): string {
  return project.rate > 0 ? `${formatNumberNo(project.rate, 0)} kr/h` : "default rate";
}

/** Entrance delay of the row at position i, in milliseconds. */
export function rowDelayMs(i: number): number {
  return Math.min(i * 35, 240);
}
