// The editable part of an entry and the rules by which the two entry editors turn typed
// values into stored ones. Pure: the components only call these.
import type { Entry, Project } from "../store/types";

export interface EntryDraft {
  project: string;
  client: string;
  description: string;
  minutes: number;
  billable: boolean;
}

export function draftOf(entry: Entry): EntryDraft {
  const { project, client, description, minutes, billable } = entry;
  return { project, client, description, minutes, billable };
}

/** Changed means project, description, minutes or billable differ; the client only follows the project. */
export function isDraftChanged(entry: Entry, draft: EntryDraft): boolean {
  return (
    draft.project !== entry.project ||
    draft.description !== entry.description ||
    draft.minutes !== entry.minutes ||
    draft.billable !== entry.billable
  );
}

/** Moves the draft into a project: its name, client and billing flag. */
export function withProject<T extends EntryDraft | Entry>(draft: T, project: Project): T {
  return { ...draft, project: project.name, client: project.client, billable: project.billable };
}

/**
 * The details dialog's project choice: the name is always taken; client and billing
 * follow only when a project of that name exists.
 */
export function chooseProjectName(draft: EntryDraft, name: string, projects: readonly Project[]): EntryDraft {
  const project = projects.find((p) => p.name === name);
  return project ? withProject(draft, project) : { ...draft, project: name };
}

function typedNumber(text: string): number {
  const n = text.trim() === "" ? NaN : Number(text);
  return Number.isFinite(n) ? Math.round(n) : NaN;
}

/** Inline editor: never below 1; empty, zero or unreadable input counts as 1. */
export function inlineMinutes(text: string): number {
  const n = typedNumber(text);
  return Number.isNaN(n) ? 1 : Math.max(1, n);
}

/** Details dialog while typing: never below 0; empty or unreadable input counts as 0. */
export function dialogMinutes(text: string): number {
  const n = typedNumber(text);
  return Number.isNaN(n) ? 0 : Math.max(0, n);
}

/** Rows of the dialog's description area: 2 to 5, one per 60 characters. */
export function descriptionRows(description: string): number {
  return Math.min(5, Math.max(2, Math.ceil(description.length / 60)));
}

/**
 * The entry the details dialog saves: the draft's project, client and billing, the
 * trimmed description (the old one when nothing is left), at least 1 minute; every
 * other field, status included, as it was.
 */
export function savedFromDraft(entry: Entry, draft: EntryDraft): Entry {
  const description = draft.description.trim();
  return {
    ...entry,
    project: draft.project,
    client: draft.client,
    billable: draft.billable,
    description: description === "" ? entry.description : description,
    minutes: Math.max(1, Math.round(draft.minutes)),
  };
}
