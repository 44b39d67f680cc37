// The keyword-rule drafter: a day's blocks become one suggested entry per project.
import { formatClock } from "../kit/format";
import type { Entry, Project } from "../store/types";
import { roundMinutes } from "./billing";
import { splitByProject } from "./matching";
import type { DraftBlock } from "./types";

/** Project name of drafted work that matches no project. */
export const UNASSIGNED = "Unassigned";

const MIN_BLOCK_SECS = 60;
const MIN_GROUP_SECS = 300;
const TOP_N = 3;
const MAX_EVIDENCE = 6;
const CONTEXT_MAX = 48;
const CONTEXT_CUT = 45;

interface DraftGroup {
  project: string;
  client: string;
  billable: boolean;
  seconds: number;
  matchedSeconds: number;
  firstStart: number;
  lastEnd: number;
  /** Maps keep first-insertion order; ties below rely on it. */
  apps: Map<string, number>;
  contexts: Map<string, number>;
}

/** The n keys with the greatest values, greatest first; ties keep first-seen order. */
export function topKeys(map: ReadonlyMap<string, number>, n: number): string[] {
  return byValue(map).slice(0, n);
}

function byValue(map: ReadonlyMap<string, number>): string[] {
  // Array.prototype.sort is stable, so equal values stay in insertion order.
  return [...map.entries()].sort((a, b) => b[1] - a[1]).map(([key]) => key);
}

/**
 * A window title up to its first " — ", " – ", " | " or " - ", trimmed; longer than
 * 48 UTF-16 code units it becomes its first 45 and "…".
 */
export function shortContext(title: string): string {
  const cut = title.search(/ [\u2014\u2013|-] /);
  const piece = (cut < 0 ? title : title.slice(0, cut)).trim();
  return piece.length > CONTEXT_MAX ? `${piece.slice(0, CONTEXT_CUT)}\u2026` : piece;
}

function addTo(map: Map<string, number>, key: string, seconds: number): void {
  map.set(key, (map.get(key) ?? 0) + seconds);
}

function groupBlocks(blocks: readonly DraftBlock[], projects: readonly Project[]): DraftGroup[] {
  const groups = new Map<string, DraftGroup>();
  for (const block of blocks) {
    if (block.idle || block.seconds < MIN_BLOCK_SECS) continue;
    for (const share of splitByProject(block, projects)) {
      const key = share.project?.name ?? UNASSIGNED;
      let group = groups.get(key);
      if (!group) {
        group = {
          project: key,
          client: share.project?.client ?? "",
          billable: share.project?.billable ?? false,
          seconds: 0,
          matchedSeconds: 0,
          firstStart: block.start_ts,
          lastEnd: block.end_ts,
          apps: new Map(),
          contexts: new Map(),
        };
        groups.set(key, group);
      }
      group.seconds += share.seconds;
      if (share.strength > 0) group.matchedSeconds += share.seconds;
      group.firstStart = Math.min(group.firstStart, block.start_ts);
      group.lastEnd = Math.max(group.lastEnd, block.end_ts);
      addTo(group.apps, block.app, share.seconds);
      for (const title of share.titles.slice(0, TOP_N)) addTo(group.contexts, title.title, title.seconds);
    }
  }
  return [...groups.values()];
}

function summary(group: DraftGroup): string {
  const apps = topKeys(group.apps, TOP_N).join(", ");
  const contexts = topKeys(group.contexts, TOP_N).map(shortContext);
  return contexts.length > 0 ? `${apps} \u2014 ${contexts.join("; ")}` : apps;
}

function evidence(group: DraftGroup): string[] {
  return byValue(group.contexts)
    .slice(0, MAX_EVIDENCE)
    .map((title) => `${title} (${Math.max(1, Math.round((group.contexts.get(title) ?? 0) / 60))}m)`);
}

function toEntry(group: DraftGroup, date: string, step: number): Entry {
  const unassigned = group.project === UNASSIGNED;
  return {
    id: null,
    date,
    start_ts: group.firstStart,
    end_ts: group.lastEnd,
    minutes: roundMinutes(group.seconds / 60, step),
    project: group.project,
    client: group.client,
    description: `${formatClock(group.firstStart)}\u2013${formatClock(group.lastEnd)} \u00b7 ${summary(group)}`,
    billable: group.billable,
    // The share of matched time first: a fully matched group then gets exactly 0.9.
    confidence: unassigned ? 0.3 : Math.min(0.9, 0.5 + 0.4 * (group.matchedSeconds / group.seconds)),
    status: "suggested",
    source: "rules",
    evidence: evidence(group),
  };
}

/**
 * One suggested entry per project name (and one for unmatched work) over the day's
 * blocks, earliest start first. Idle blocks and blocks under 60 s are ignored; groups
 * under 300 s give no entry. Personal blocks must be removed by the caller.
 */
export function draftWithRules(
  blocks: readonly DraftBlock[],
  projects: readonly Project[],
  date: string,
  step: number,
): Entry[] {
  return groupBlocks(blocks, projects)
    .filter((group) => group.seconds >= MIN_GROUP_SECS)
    .map((group) => toEntry(group, date, step))
    .sort((a, b) => (a.start_ts ?? 0) - (b.start_ts ?? 0));
}
