// Keyword matching of activity text against projects, and the split of one block
// into per-project shares.
import type { Project } from "../store/types";
import type { DraftBlock, DraftBlockTitle } from "./types";

export interface ProjectMatch {
  project: Project | null;
  /** How many of the project's terms were found; 0 without a project. */
  strength: number;
}

export interface BlockShare {
  project: Project | null;
  strength: number;
  /** Scaled so that a block's shares add up to its seconds. */
  seconds: number;
  titles: DraftBlockTitle[];
}

/**
 * The lower-cased terms of a project: its keywords (split on ",", trimmed), then its
 * name and client. Duplicates are kept and count separately.
 */
export function projectTerms(project: Project): string[] {
  const keywords = project.keywords.split(",").map((k) => k.trim().toLowerCase());
  return [...keywords, project.name.toLowerCase(), project.client.toLowerCase()].filter((t) => t !== "");
}

/**
 * The project with the most terms contained in `text` (already lower-cased). Plain
 * containment, no word boundaries; ties go to the earlier project.
 */
export function matchProject(text: string, projects: readonly Project[]): ProjectMatch {
  let best: ProjectMatch = { project: null, strength: 0 };
  for (const project of projects) {
    const strength = projectTerms(project).filter((term) => text.includes(term)).length;
    if (strength > best.strength) best = { project, strength };
  }
  return best;
}

function matchText(app: string, titles: readonly string[]): string {
  return [app, ...titles].join(" ").toLowerCase();
}

/**
 * The block's time per project. A title that names no project on its own follows the
 * whole block's match. Shares come out in the order their project was first reached.
 */
export function splitByProject(block: DraftBlock, projects: readonly Project[]): BlockShare[] {
  const whole = matchProject(matchText(block.app, block.titles.map((t) => t.title)), projects);
  if (block.titles.length === 0) {
    return [{ project: whole.project, strength: whole.strength, seconds: block.seconds, titles: [] }];
  }
  const titled = block.titles.reduce((sum, t) => sum + t.seconds, 0);
  const shares = new Map<string, BlockShare>();
  for (const title of block.titles) {
    const own = matchProject(matchText(block.app, [title.title]), projects);
    const chosen = own.project ? own : whole;
    const key = chosen.project?.name ?? "";
    let share = shares.get(key);
    if (!share) {
      share = { project: chosen.project, strength: chosen.strength, seconds: 0, titles: [] };
      shares.set(key, share);
    }
    share.seconds += title.seconds;
    share.titles.push(title);
  }
  // Scaled once per share, after summing: a block that goes to one project then
  // carries exactly its seconds (7 × (300 / 7) would give 299.99999999999994).
  if (titled > 0) for (const share of shares.values()) share.seconds = (share.seconds * block.seconds) / titled;
  return [...shares.values()];
}
