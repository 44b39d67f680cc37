// Per-application sums of a day's blocks, for the application breakdown.
import type { Block, BlockTitle } from "./blocks";

/** An application needs this much time to get a row. */
export const APP_MIN_SECS = 60;
/** A window title needs this much time to be listed under its application. */
export const TITLE_MIN_SECS = 30;
/** Titles listed when a row is open. */
export const APP_TITLES_SHOWN = 6;

export interface AppUsageRow {
  app: string;
  seconds: number;
  /** Every block of the application is marked personal. */
  personal: boolean;
  titles: BlockTitle[];
}

/**
 * Sums the non-idle blocks per application (exact name) and per exact title text.
 * Keeps applications with at least 60 s and, under them, titles with at least 30 s;
 * both sorted by seconds, most first, ties in order of first appearance.
 */
export function appUsage(blocks: readonly Block[]): AppUsageRow[] {
  const apps = new Map<string, { seconds: number; personal: boolean; titles: Map<string, number> }>();
  for (const block of blocks) {
    if (block.idle) continue;
    let app = apps.get(block.app);
    if (!app) {
      app = { seconds: 0, personal: true, titles: new Map() };
      apps.set(block.app, app);
    }
    app.seconds += block.seconds;
    app.personal = app.personal && block.personal === true;
    for (const { title, seconds } of block.titles) {
      app.titles.set(title, (app.titles.get(title) ?? 0) + seconds);
    }
  }
  const rows: AppUsageRow[] = [];
  for (const [name, app] of apps) {
    if (app.seconds < APP_MIN_SECS) continue;
    const titles = [...app.titles]
      .filter(([, seconds]) => seconds >= TITLE_MIN_SECS)
      .map(([title, seconds]) => ({ title, seconds }))
      .sort((a, b) => b.seconds - a.seconds);
    rows.push({ app: name, seconds: app.seconds, personal: app.personal, titles });
  }
  // Array.prototype.sort is stable, so ties keep the order of first appearance.
  return rows.sort((a, b) => b.seconds - a.seconds);
}
