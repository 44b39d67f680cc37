// The two prompt texts of the language-model drafter and the numbered activity log
// they carry. The log lines double as the evidence of model-drafted entries.
import { formatClock } from "../kit/format";
import type { Meeting, Project } from "../store/types";
import { AI_LANGUAGES, resolveLanguage } from "./languages";
import { SYSTEM_PROMPT } from "./systemPrompt";
import type { DraftBlock } from "./types";

const MIN_BLOCK_SECS = 60;
const TITLES_PER_LINE = 3;

const DETAIL_SENTENCES: Readonly<Record<string, string>> = {
  fewer: "Prefer fewer, broader entries — typically 2–4 for a full day.",
  granular:
    "Prefer a granular breakdown — typically 6–12 entries for a full day, splitting distinct tasks and meetings into their own entries.",
};

const DISMISSED_HEADER =
  "The consultant reviewed and DISMISSED these drafts for this day — do not draft the same or similar entries again; leave that activity out entirely:";

function range(start: number, end: number, seconds: number): string {
  return `${formatClock(start)}\u2013${formatClock(end)} (${Math.round(seconds / 60)}m)`;
}

function blockLine(block: DraftBlock): string {
  const head = range(block.start_ts, block.end_ts, block.seconds);
  if (block.idle) return `${head} AWAY`;
  const line = `${head} ${block.app}`;
  if (block.titles.length === 0) return line;
  // Titles go in unescaped: the line is read by people and by the model, not parsed as JSON.
  const titles = block.titles.slice(0, TITLES_PER_LINE).map((t) => `"${t.title}" ${Math.round(t.seconds / 60)}m`);
  return `${line} \u2014 ${titles.join(", ")}`;
}

/** One line per block of at least 60 s, in order: its working line, or AWAY when idle. */
export function activityLines(blocks: readonly DraftBlock[]): string[] {
  return blocks.filter((b) => b.seconds >= MIN_BLOCK_SECS).map(blockLine);
}

function meetingLine(meeting: Meeting): string {
  return `${range(meeting.start_ts, meeting.end_ts, meeting.end_ts - meeting.start_ts)} MEETING \u2014 "${meeting.title}"`;
}

/** The whole log without numbers: block lines, then every meeting (whatever its length). */
export function logLines(blocks: readonly DraftBlock[], meetings: readonly Meeting[]): string[] {
  return [...activityLines(blocks), ...meetings.map(meetingLine)];
}

/** The minutes a log line states: the digits of its first "({n}m)", 0 without one. */
export function lineMinutes(line: string): number {
  const m = /\((\d+)m\)/.exec(line);
  return m ? Number(m[1]) : 0;
}

/** The language sentence, then the detail sentence for "fewer" or "granular". */
export function preferencesText(language: string, detail: string, locale?: string): string {
  const code = resolveLanguage(language, locale);
  const name = AI_LANGUAGES.find((l) => l.value === code)?.prompt || "English";
  const sentence = `Write all entry descriptions in ${name}.`;
  // Own keys only: a stored "toString" must not reach an inherited function.
  const extra = Object.hasOwn(DETAIL_SENTENCES, detail) ? DETAIL_SENTENCES[detail] : undefined;
  return extra ? `${sentence} ${extra}` : sentence;
}

export function systemText(language: string, detail: string, locale?: string): string {
  return `${SYSTEM_PROMPT}\n\nConsultant preferences: ${preferencesText(language, detail, locale)}`;
}

function projectLine(p: Project): string {
  const client = p.client === "" ? "internal" : p.client;
  const min = p.min_minutes > 0 ? `; min billing: ${p.min_minutes}m` : "";
  const hints = p.keywords === "" ? "none" : p.keywords;
  return `- ${p.name} (client: ${client}; billable: ${p.billable}${min}; hints: ${hints})`;
}

export interface PromptInput {
  date: string;
  blocks: readonly DraftBlock[];
  projects: readonly Project[];
  meetings: readonly Meeting[];
  dismissed: readonly string[];
}

/** Total active minutes: working blocks of at least 60 s, rounded. */
function totalActiveMinutes(blocks: readonly DraftBlock[]): number {
  const seconds = blocks.filter((b) => !b.idle && b.seconds >= MIN_BLOCK_SECS).reduce((s, b) => s + b.seconds, 0);
  return Math.round(seconds / 60);
}

/** The user prompt for a day; `lines` is the log as `logLines` gives it. */
export function userPrompt(input: PromptInput, lines: readonly string[]): string {
  const projects = input.projects.length > 0 ? input.projects.map(projectLine) : ["- (none defined)"];
  const dismissed =
    input.dismissed.length > 0 ? `\n\n${DISMISSED_HEADER}\n${input.dismissed.map((d) => `- ${d}`).join("\n")}` : "";
  return (
    [
      `Date: ${input.date}`,
      `Total active minutes: ${totalActiveMinutes(input.blocks)}`,
      "",
      "Projects:",
      ...projects,
      "",
      "Activity log:",
      ...lines.map((line, n) => `[${n}] ${line}`),
    ].join("\n") + dismissed
  );
}
