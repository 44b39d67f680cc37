// Turning one model draft into a suggested entry.
import type { Entry } from "../store/types";
import { roundMinutes } from "./billing";
import type { AiDraftEntry } from "./schema";

/**
 * Epoch seconds of a local clock time on a date key, or null when the text (trimmed)
 * is not "H:MM" or "HH:MM". Out-of-range parts carry over (24:00 is the next midnight).
 */
export function clockOnDate(date: string, clock: string): number | null {
  const m = /^(\d{1,2}):(\d{2})$/.exec(clock.trim());
  if (!m) return null;
  const [y, mo, d] = date.split("-").map(Number);
  const t = new Date(y, mo - 1, d, Number(m[1]), Number(m[2])).getTime();
  return Number.isNaN(t) ? null : Math.floor(t / 1000);
}

function citedSources(sources: readonly number[], lineCount: number): number[] {
  const kept: number[] = [];
  for (const s of sources) {
    if (Number.isInteger(s) && s >= 0 && s < lineCount && !kept.includes(s)) kept.push(s);
  }
  return kept;
}

/**
 * The entry for a draft. Its minutes are capped at ⌈cited × 1.1⌉ (computed in doubles,
 * so 50 cited minutes allow 56) when it cites lines with minutes, then rounded to the
 * step; the evidence is the cited lines in log order.
 */
export function toSuggestedEntry(
  draft: AiDraftEntry,
  date: string,
  step: number,
  lines: readonly string[],
  lineMinutes: readonly number[],
): Entry {
  const sources = citedSources(draft.sources, lines.length);
  const cited = sources.reduce((sum, s) => sum + lineMinutes[s], 0);
  const capped = cited > 0 ? Math.min(draft.minutes, Math.ceil(cited * 1.1)) : draft.minutes;
  return {
    id: null,
    date,
    start_ts: clockOnDate(date, draft.start),
    end_ts: clockOnDate(date, draft.end),
    minutes: roundMinutes(capped, step),
    project: draft.project,
    client: draft.client,
    description: draft.description,
    billable: draft.billable,
    confidence: Math.min(1, Math.max(0, draft.confidence)),
    status: "suggested",
    source: "ai",
    evidence: [...sources].sort((a, b) => a - b).map((s) => lines[s]),
  };
}
