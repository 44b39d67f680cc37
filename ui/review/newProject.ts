// The project that the details dialog offers to create for an entry whose project is not
// one of the user's projects.
import { UNASSIGNED } from "../drafts/rules";
import type { Entry, Project } from "../store/types";

/** The name the new project gets: the entry's project, or its client for unassigned work. */
export function newProjectName(entry: Entry): string {
  return entry.project === UNASSIGNED ? entry.client : entry.project;
}

/**
 * Index into a palette of `size` colours: the sum over the name's characters (code
 * points, each counting its first UTF-16 unit) modulo `size`; an empty name counts as "x".
 */
export function paletteIndex(name: string, size: number): number {
  let sum = 0;
  for (const ch of name === "" ? "x" : name) sum += ch.charCodeAt(0);
  return sum % size;
}

/** A new project prefilled from the entry, coloured from the given palette. */
export function newProjectFor(entry: Entry, palette: readonly string[]): Project {
  const name = newProjectName(entry);
  const keywords = [entry.client, entry.project === UNASSIGNED ? "" : entry.project]
    .filter((k) => k !== "")
    .map((k) => k.toLowerCase())
    .join(", ");
  return {
    id: null,
    name,
    client: entry.client,
    color: palette[paletteIndex(name, palette.length)],
    keywords,
    billable: true,
    min_minutes: 30,
    rate: 0,
  };
}
