// Gathering the approved, billable hours of one client over a period, day by day.
import type { Backend } from "../store/backend";
import { shiftDateKey } from "../kit/format";
import type { Entry, Project, SettingsMap } from "../store/types";
import type { LineMode } from "./editorModel";
import { linesPerEntry, linesPerProject, type InvoiceLine } from "./lines";

/** No period reads more days than this. */
export const MAX_COLLECT_DAYS = 400;

export interface Collected {
  entries: Entry[];
  /** Matching entries already "exported": billed before, left out now. */
  alreadyBilled: number;
}

/**
 * Reads the days from `start` to `end` one after another (at most 400) and keeps
 * the client's approved billable entries. Returns null, having stopped before its
 * next read, as soon as `current()` says a newer run took over.
 */
export async function collectHours(
  backend: Pick<Backend, "entriesForDate">,
  projects: readonly Project[],
  client: string,
  start: string,
  end: string,
  current: () => boolean,
): Promise<Collected | null> {
  const names = new Set(projects.filter((p) => p.client === client).map((p) => p.name));
  const collected: Collected = { entries: [], alreadyBilled: 0 };
  let day = start;
  for (let n = 0; n < MAX_COLLECT_DAYS && day <= end; n++, day = shiftDateKey(day, 1)) {
    const entries = await backend.entriesForDate(day);
    if (!current()) return null;
    for (const e of entries) {
      if (!e.billable || !names.has(e.project)) continue;
      if (e.status === "approved") collected.entries.push(e);
      else if (e.status === "exported") collected.alreadyBilled += 1;
    }
  }
  return collected;
}

/** The lines of the collected entries in the chosen mode, each carrying its entries' ids. */
export function collectedLines(
  entries: readonly Entry[],
  mode: LineMode,
  projects: readonly Project[],
  settings: SettingsMap,
): InvoiceLine[] {
  const idsOf = (list: readonly Entry[]) => list.flatMap((e) => (e.id == null ? [] : [e.id]));
  if (mode === "entry") {
    return linesPerEntry(entries, projects, settings).map((line, i) => ({ ...line, entryIds: idsOf([entries[i]!]) }));
  }
  return linesPerProject(entries, projects, settings).map((line) => ({
    ...line,
    entryIds: idsOf(entries.filter((e) => e.project === line.description)),
  }));
}
