// What clearing a day or loading the sample day over it would take away, said as the
// question the root asks before it does either. Pure: counts in, text out.
import { buildBlocks } from "../capture/blocks";
import { dayLabel } from "../kit/format";
import type { DayData } from "./dayData";

export interface DayHoldings {
  /** Blocks of the day's captured activity, as the timeline shows them. */
  activities: number;
  entries: number;
  exported: number;
}

export function dayHoldings(day: DayData): DayHoldings {
  return {
    activities: day.spans.length === 0 ? 0 : buildBlocks(day.spans).length,
    entries: day.entries.length,
    exported: day.entries.filter((e) => e.status === "exported").length,
  };
}

const counted = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/**
 * "3 entries, 1 of them exported", "1 exported entry", "2 entries"; with goesOn the
 * inserted clause is closed by a comma, for a sentence that goes on after it.
 */
function entriesText({ entries, exported }: DayHoldings, goesOn: boolean): string {
  if (entries === 1 && exported === 1) return "1 exported entry";
  const text = counted(entries, "entry", "entries");
  return exported > 0 ? `${text}, ${exported} of them exported${goesOn ? "," : ""}` : text;
}

/** "today", "yesterday" or "Wednesday 15 May", to stand inside a sentence. */
function dayName(date: string, today: string): string {
  const label = dayLabel(date, today);
  return date === today || label === "Yesterday" ? label.toLowerCase() : label;
}

export interface DayQuestion {
  message: string;
  confirmLabel: string;
}

/** The question before clearing the day; null when the day holds nothing. */
export function clearDayQuestion(h: DayHoldings, date: string, today: string): DayQuestion | null {
  const parts = [
    ...(h.activities > 0 ? [counted(h.activities, "activity", "activities")] : []),
    ...(h.entries > 0 ? [entriesText(h, true)] : []),
  ];
  if (parts.length === 0) return null;
  return { message: `Clear ${dayName(date, today)}? ${parts.join(" and ")} will be deleted.`, confirmLabel: "Clear day" };
}

/**
 * The question before the sample day replaces the day's activity (its entries stay);
 * null when the day holds nothing.
 */
export function sampleDayQuestion(h: DayHoldings, date: string, today: string): DayQuestion | null {
  if (h.activities === 0 && h.entries === 0) return null;
  const ask = `Load the sample day into ${dayName(date, today)}?`;
  const stay = h.entries === 1 ? "stays" : "stay";
  const message =
    h.activities > 0
      ? `${ask} ${counted(h.activities, "activity", "activities")} captured there will be deleted and replaced.` +
        (h.entries > 0 ? ` Its ${entriesText(h, true)} ${stay}.` : "")
      : `${ask} Nothing is deleted; its made-up activity is added beside the day's ${entriesText(h, false)}.`;
  return { message, confirmLabel: "Load sample day" };
}
