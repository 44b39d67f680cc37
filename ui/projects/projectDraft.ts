// The project editor's draft: its defaults, how typed numbers become values, when it
// counts as changed, and what is handed to the store. No framework here.
import type { Project } from "../store/types";
import { DEFAULT_PROJECT_COLOR } from "./colors";

/** A new project's minimum billing in minutes (the table's own default, 0, is for old rows). */
export const NEW_PROJECT_MIN_MINUTES = 30;

export function newProject(): Project {
  return {
    id: null,
    name: "",
    client: "",
    color: DEFAULT_PROJECT_COLOR,
    keywords: "",
    billable: true,
    min_minutes: NEW_PROJECT_MIN_MINUTES,
    rate: 0,
  };
}

export function isStored(project: Project | null | undefined): project is Project & { id: number } {
  return project?.id !== undefined && project?.id !== null;
}

/** Rate from the field's text: at least 0, fractions kept; empty or not a number gives 0. */
export function parseRate(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? Math.max(0, n) : 0;
}

/** Minimum minutes from the field's text: rounded, at least 0; empty or not a number gives 0. */
export function parseMinimum(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? Math.max(0, Math.round(n)) : 0;
}

const FIELDS = ["name", "client", "color", "keywords", "billable", "min_minutes", "rate"] as const;

/** Whether any field of the draft differs from the project as it was opened. */
export function isChanged(draft: Project, original: Project): boolean {
  return FIELDS.some((field) => draft[field] !== original[field]);
}

/**
 * Whether the editor may save: a non-blank name, and in edit mode (a stored original)
 * a change. A new project counts as changed from the start.
 */
export function canSave(draft: Project, original: Project | null | undefined): boolean {
  if (draft.name.trim() === "") return false;
  return isStored(original) ? isChanged(draft, original) : true;
}

/** The draft as stored: name and client trimmed, keywords as typed. */
export function forSave(draft: Project): Project {
  return { ...draft, name: draft.name.trim(), client: draft.client.trim() };
}
