// The analysis of one day, from the Analyze button to the stored suggestions:
// `startAnalysis` (the guard and the confirmation) and `analyzeDay` (the run).
import type { Block } from "../capture/blocks";
import type { Backend } from "../store/backend";
import { dayBounds } from "../kit/format";
import type { AnalysisViewState, Notify } from "../kit/viewProps";
import { settingValue } from "../store/settings";
import type { Entry, Meeting, Project, SettingsMap } from "../store/types";
import { draftWithAi, type Transport } from "./aiDrafts";
import { applyMinimumBilling } from "./billing";
import { leaveOutBilled } from "./billedTime";
import { leaveOutDismissed } from "./dismissedDrafts";
import { draftWithRules } from "./rules";
import { endedEarly } from "./runStop";
import { resolveTransport } from "./transport";

/**
 * What a run reads and drives in the root: its inputs as of the current render, the
 * day reload, the toast, and setters of the analysis state and of the re-analysis
 * confirmation (a count opens the dialog, null closes it).
 */
export interface AnalysisHost {
  date: string;
  blocks: Block[];
  projects: Project[];
  meetings: Meeting[];
  settings: SettingsMap;
  notify: Notify;
  loadDay: (date: string) => Promise<void>;
  setAnalysis: (update: (prev: AnalysisRun) => AnalysisRun) => void;
  askConfirmation: (count: ReviewedCount | null) => void;
  /** The run's stop: before anything is stored it ends the run, the day unchanged. */
  signal?: AbortSignal;
}

/** The root's run state: what the day view shows, and the day the run is (or was) for. */
export interface AnalysisRun extends AnalysisViewState {
  date: string | null;
}

export const NO_RUN: AnalysisRun = { analyzing: false, streamDrafts: null, analyzeGen: 0, date: null };

/**
 * What the day view of `date` shows of the run: the run itself on its own day; on any
 * other day no skeleton and no drafts (that day's entries), only that a run is busy.
 * The count of runs changes only on the run's own day, since the entries card is
 * rebuilt on it: a run ending elsewhere must not close an inline edit on this day.
 */
export function analysisOn(run: AnalysisRun, date: string): AnalysisViewState & { otherDayAnalyzing: boolean } {
  const own = run.date === date;
  return {
    analyzing: own && run.analyzing,
    streamDrafts: own ? run.streamDrafts : null,
    analyzeGen: own ? run.analyzeGen : 0,
    otherDayAnalyzing: !own && run.analyzing,
  };
}

export type AnalysisBackend = Pick<Backend, "live" | "entriesForDate" | "storeAnalysis">;

const DEFAULT_STEP = 6;

export const NOTHING_CAPTURED = "Nothing captured for this day yet.";
export const RULES_USED = "Drafted with rules — add a Claude API key in Settings for AI analysis.";
export const NOTHING_DRAFTED = "No entries could be drafted from this day.";
export const REWRITE_LABEL = "Rewrite entries";

/** What a re-analysis rewrites and what it keeps, for the confirmation. */
export interface ReviewedCount {
  approved: number;
  exported: number;
}

export function rewriteMessage({ approved, exported }: ReviewedCount): string {
  if (exported === 0) return `Re-analyzing rewrites this day's entries, including ${approved} you already approved. Continue?`;
  const rewrites =
    approved === 0
      ? "Re-analyzing rewrites this day's suggestions."
      : `Re-analyzing rewrites this day's entries, including ${approved} you already approved.`;
  const kept =
    exported === 1
      ? "The 1 exported entry stays as it is, and its time is not drafted again."
      : `The ${exported} exported entries stay as they are, and their time is not drafted again.`;
  return `${rewrites} ${kept} Continue?`;
}

const withStatus = (entries: readonly Entry[], status: Entry["status"]) => entries.filter((e) => e.status === status);
const idsOf = (entries: readonly Entry[]) => entries.flatMap((e) => (e.id == null ? [] : [e.id]));

/** The billing step: `rounding_minutes` as a number, 6 when that is 0 or not a number. */
export function roundingStep(text: string): number {
  const n = Number(text);
  return Number.isNaN(n) || n === 0 ? DEFAULT_STEP : n;
}

/**
 * Whether the host's blocks are its date's. Right after the date changes the root
 * still holds the previous day's blocks until the new day's load arrives; drafting
 * those would store one day's work under another. The root cuts a day's spans to the
 * day, so its blocks always overlap it, while another day's never do.
 */
export function blocksAreForDate(blocks: readonly Block[], date: string): boolean {
  const { start, end } = dayBounds(date);
  return blocks.every((b) => b.end_ts > start && b.start_ts < end);
}

/** The meetings that overlap the date; the host may still hold another day's. */
function meetingsOfDate(meetings: readonly Meeting[], date: string): Meeting[] {
  const { start, end } = dayBounds(date);
  return meetings.filter((m) => m.end_ts > start && m.start_ts < end);
}

/**
 * The Analyze action: does nothing while the day is still loading, refuses a day
 * without active blocks, asks before rewriting a day with approved or exported
 * entries (the host's dialog then calls the run), else runs. A failure to read the
 * day's entries starts nothing and shows nothing.
 */
export async function startAnalysis(host: AnalysisHost, backend: AnalysisBackend, run: () => void): Promise<void> {
  if (!blocksAreForDate(host.blocks, host.date)) return;
  if (!host.blocks.some((b) => !b.idle)) {
    host.notify(NOTHING_CAPTURED, "warn");
    return;
  }
  let entries: Entry[];
  try {
    entries = await backend.entriesForDate(host.date);
  } catch {
    return;
  }
  const count = { approved: withStatus(entries, "approved").length, exported: withStatus(entries, "exported").length };
  if (count.approved + count.exported > 0) host.askConfirmation(count);
  else run();
}


/**
 * Drafts the host's day (by the language model when a key is set, else by rules),
 * leaves out what the day's exported entries billed (and, by rules, what was
 * dismissed), stores the drafts as the day's suggestions and deletes its approved
 * entries, all or nothing, then reloads the day. Exported entries stay. Never rejects: failures become
 * toasts, and `analyzing` and `streamDrafts` are cleared whatever happens. Does nothing at all
 * when the host's blocks are not yet its date's.
 */
export async function analyzeDay(
  host: AnalysisHost,
  backend: AnalysisBackend,
  transport: () => Promise<Transport> = () => resolveTransport(backend.live),
): Promise<void> {
  const { date, projects, settings } = host;
  if (!blocksAreForDate(host.blocks, date)) return;
  const step = roundingStep(settingValue(settings, "rounding_minutes"));
  const apiKey = settingValue(settings, "api_key").trim();
  const gatewayKey = settingValue(settings, "gateway_key").trim();
  host.setAnalysis((s) => ({ ...s, analyzing: true, streamDrafts: null, date }));
  try {
    const existing = await backend.entriesForDate(date);
    const approved = withStatus(existing, "approved");
    const exported = withStatus(existing, "exported");
    const dismissedEntries = withStatus(existing, "dismissed");
    const dismissed = dismissedEntries.map((e) => `${e.project}: ${e.description}`);
    const billable = (list: Entry[]) => leaveOutBilled(applyMinimumBilling(list, projects), exported);
    const blocks = host.blocks.filter((b) => !b.personal);
    let drafts: Entry[];
    if (apiKey !== "" || gatewayKey !== "") {
      drafts = await draftWithAi(
        {
          apiKey,
          gatewayKey,
          model: settingValue(settings, "ai_model"),
          blocks,
          projects,
          date,
          rounding: step,
          dismissed,
          meetings: meetingsOfDate(host.meetings, date),
          language: settingValue(settings, "ai_language"),
          detail: settingValue(settings, "ai_detail"),
          onPartial: (partial) =>
            host.setAnalysis((s) => ({ ...s, streamDrafts: billable(partial) })),
          signal: host.signal,
        },
        await transport(),
      );
    } else {
      drafts = leaveOutDismissed(draftWithRules(blocks, projects, date, step), dismissedEntries);
      host.notify(RULES_USED, "info");
    }
    drafts = billable(drafts);
    if (drafts.length === 0) {
      host.notify(NOTHING_DRAFTED, "warn");
      return;
    }
    host.signal?.throwIfAborted();
    // One transaction, which the store refuses should the approved or exported entries have changed since the read.
    await backend.storeAnalysis(date, drafts, idsOf(approved), idsOf(exported));
    await host.loadDay(date);
    host.setAnalysis((s) => ({ ...s, analyzeGen: s.analyzeGen + 1 }));
  } catch (error) {
    const { text, tone } = endedEarly(error);
    host.notify(text, tone);
  } finally {
    host.setAnalysis((s) => ({ ...s, analyzing: false, streamDrafts: null }));
  }
}
