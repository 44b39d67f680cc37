// Loading one day's spans and entries, and the data actions of the root component.
// Pure of React: every function takes the backend it works on.
import type { Backend } from "../store/backend";
import { dayBounds } from "../kit/format";
import { SAMPLE_PROJECTS, sampleDaySpans } from "../capture/sampleDay";
import type { Entry, Project, SettingsMap, Span, SpanInput, TrackingStatus } from "../store/types";

export interface DayData {
  spans: Span[];
  entries: Entry[];
}

/** What every view needs whatever the day. */
export interface BaseData {
  projects: Project[];
  settings: SettingsMap;
  status: TrackingStatus;
}

/** Spans cut to [start, end); spans left without length are dropped. */
export function clipSpans(spans: readonly Span[], start: number, end: number): Span[] {
  const clipped: Span[] = [];
  for (const span of spans) {
    const s = Math.max(span.start_ts, start);
    const e = Math.min(span.end_ts, end);
    if (e > s) clipped.push(s === span.start_ts && e === span.end_ts ? span : { ...span, start_ts: s, end_ts: e });
  }
  return clipped;
}

/** The day's spans (clipped to the day) and entries, read in parallel. */
export async function readDay(backend: Backend, date: string): Promise<DayData> {
  const { start, end } = dayBounds(date);
  const [spans, entries] = await Promise.all([backend.getSpans(start, end), backend.entriesForDate(date)]);
  return { spans: clipSpans(spans, start, end), entries };
}

/** Projects, settings and the tracking status, read in parallel. */
export async function readBase(backend: Backend): Promise<BaseData> {
  const [projects, settings, status] = await Promise.all([
    backend.listProjects(),
    backend.getSettings(),
    backend.trackingStatus(),
  ]);
  return { projects, settings, status };
}

/** The sample day's spans, inside the shell only what began before now, cut at now. */
export function sampleSpansUntil(date: string, now: number | null): SpanInput[] {
  const spans = sampleDaySpans(date);
  if (now === null) return spans;
  return spans.filter((s) => s.start_ts < now).map((s) => ({ ...s, end_ts: Math.min(s.end_ts, now) }));
}

/**
 * Replaces the day's activity with the sample day and adds its projects, one after
 * another. A sample project whose name the user already has is left out: storing it
 * would overwrite the user's project of that name (rate, minimum, keywords).
 */
export async function seedSampleDay(backend: Backend, date: string, spans: SpanInput[]): Promise<void> {
  const { start, end } = dayBounds(date);
  const taken = new Set((await backend.listProjects()).map((p) => p.name));
  await backend.clearSpans(start, end);
  for (const project of SAMPLE_PROJECTS) if (!taken.has(project.name)) await backend.upsertProject({ ...project });
  await backend.insertSpans(spans);
}

/** Removes the day's spans and every entry of the day (read afresh), one after another. */
export async function clearDayData(backend: Backend, date: string): Promise<void> {
  const { start, end } = dayBounds(date);
  await backend.clearSpans(start, end);
  const entries = await backend.entriesForDate(date);
  for (const entry of entries) if (entry.id !== null && entry.id !== undefined) await backend.deleteEntry(entry.id);
}

/** Approves every suggested entry with an id, all sent at once. */
export async function approveAllSuggested(backend: Backend, entries: readonly Entry[]): Promise<void> {
  const ids = entries.filter((e) => e.status === "suggested" && typeof e.id === "number").map((e) => e.id as number);
  await Promise.all(ids.map((id) => backend.setEntryStatus(id, "approved")));
}
