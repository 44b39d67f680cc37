// Where the page is: the view, the selected day and the settings section. The
// shell asks for it before it lets the hidden window's page go, and hands it to
// the page it makes on show, which opens there. Typed text is not part of it: a
// page that holds any is never let go (pageHoldsWork.ts).
import { shellBridge } from "../api/bridge";
import { todayKey } from "./format";
import { shellValues } from "./shellValues";
import type { ViewId } from "./viewProps";

const VIEWS: readonly ViewId[] = ["day", "projects", "invoices", "settings"];
const DATE_KEY = /^\d{4}-\d{2}-\d{2}$/;

export interface WindowPlace {
  view: ViewId;
  /** The selected day; null when it is today, so that a page made after midnight opens on the new today. */
  date: string | null;
  /** The settings section last shown; null before Settings was opened. */
  section: string | null;
}

/** Where a new page opens: the shell's kept place with the day resolved. */
export interface OpeningPlace {
  view: ViewId;
  date: string;
  section: string | null;
}

const shown = { view: "day" as ViewId, date: null as string | null, section: null as string | null };
let sectionTaken = false;

export function noteView(view: ViewId): void {
  shown.view = view;
}
export function noteDate(date: string): void {
  shown.date = date;
}
export function noteSection(section: string): void {
  shown.section = section;
}

/** The place as the shell keeps it, read when it asks. */
export function currentPlace(today: string = todayKey()): WindowPlace {
  return { view: shown.view, date: shown.date === null || shown.date === today ? null : shown.date, section: shown.section };
}

/** The place the last page was left at, when the shell kept a sound one; else null. */
export function openingPlace(place: unknown = shellValues().place, today: string = todayKey()): OpeningPlace | null {
  if (typeof place !== "object" || place === null) return null;
  const { view, date, section } = place as Record<string, unknown>;
  if (!VIEWS.includes(view as ViewId)) return null;
  return {
    view: view as ViewId,
    date: typeof date === "string" && DATE_KEY.test(date) ? date : today,
    section: typeof section === "string" ? section : null,
  };
}

/**
 * The section Settings opens at when this page opened in Settings and Settings has
 * not been shown yet; else null (Settings starts at its first section).
 */
export function openingSection(opening: OpeningPlace | null = openingPlace()): string | null {
  return !sectionTaken && opening?.view === "settings" ? opening.section : null;
}

/** Settings has been shown: later openings of it start afresh. */
export function sectionShown(): void {
  sectionTaken = true;
}

/** Answers the shell's question from now on (nothing to do in a plain browser). */
export function answerPlaceQuestions(): void {
  shellBridge()?.setPlaceReader?.(() => currentPlace());
}
