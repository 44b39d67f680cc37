/**
 * One evidence line of an entry, read back into its parts for display. Lines of the
 * activity-log form look like
 *   09:05–09:47 (42m) Code — "checkout.ts — acme-portal" 30m, "cart.ts" 8m
 *   12:00–12:31 (31m) AWAY
 *   13:00–13:30 (30m) MEETING — "ACME weekly sync"
 * Anything else (rule drafts write "{title} ({n}m)") keeps only `raw`.
 */
export interface EvidenceLine {
  /** The range as written, e.g. "9:05–10:30"; null when the line is not of the log form. */
  time: string | null;
  minutes: number | null;
  /** The application, "MEETING" for a meeting; null for AWAY and for other lines. */
  app: string | null;
  titles: { title: string; minutes: number }[];
  raw: string;
}

// The range dash is U+2013; a hyphen does not make a log line.
const LOG_LINE = /^(\d{1,2}:\d{2}–\d{1,2}:\d{2}) \((\d+)m\) (.+)$/;
const TITLE_SEPARATOR = " — ";
// A title counts only when its closing quote is followed by a space and minutes, so a
// quote inside a title (titles are written unescaped) never swallows the rest.
const QUOTED_TITLE = /"([^"]+)" (\d+)m/g;

/** Parses one line; never fails: a line it cannot read comes back as raw text only. */
export function parseEvidenceLine(line: string): EvidenceLine {
  const match = LOG_LINE.exec(line);
  if (!match) return { time: null, minutes: null, app: null, titles: [], raw: line };
  const [, time, minutes, rest] = match;
  const cut = rest.indexOf(TITLE_SEPARATOR);
  const appPart = cut < 0 ? rest : rest.slice(0, cut);
  const titles: EvidenceLine["titles"] = [];
  if (cut >= 0) {
    for (const found of rest.slice(cut + TITLE_SEPARATOR.length).matchAll(QUOTED_TITLE)) {
      titles.push({ title: found[1], minutes: Number(found[2]) });
    }
  }
  return {
    time,
    minutes: Number(minutes),
    app: appPart === "AWAY" ? null : appPart,
    titles,
    raw: line,
  };
}

/** What an evidence item is called in the details dialog. */
export function evidenceLabel(line: EvidenceLine): string {
  if (line.app === "MEETING") return line.titles[0]?.title ?? "Meeting";
  if (line.app) return line.app;
  return line.time !== null ? "Away" : "Activity";
}
