import { formatHours } from "../kit/format";
import type { Entry } from "../store/types";

export type ExportFormatKey = "csv" | "markdown" | "text";

/** The export formats, in the order of the dialog's tabs. */
export const EXPORT_FORMATS: readonly { key: ExportFormatKey; label: string }[] = [
  { key: "csv", label: "CSV" },
  { key: "markdown", label: "Markdown" },
  { key: "text", label: "Plain text" },
];

// A leading = + - @, tab or carriage return would make a spreadsheet read the
// cell as a formula (a CR is dropped on import and what follows it is read).
const FORMULA_START = /^[=+\-@\t\r]/;
const NEEDS_QUOTES = /["\r\n,]/;

/** One value as one CSV field: formula guard first, then RFC 4180 quoting. */
export function csvCell(value: string): string {
  const guarded = FORMULA_START.test(value) ? `'${value}` : value;
  return NEEDS_QUOTES.test(guarded) ? `"${guarded.replace(/"/g, '""')}"` : guarded;
}

/** One value as one Markdown table cell: pipes escaped, line breaks folded to a space. */
export function markdownCell(value: string): string {
  return value.replace(/\|/g, "\\|").replace(/\s*\n\s*/g, " ");
}

const EM_DASH = "—";

function csvExport(entries: readonly Entry[]): string[] {
  return [
    "date,project,client,description,hours,billable",
    ...entries.map((e) =>
      [e.date, csvCell(e.project), csvCell(e.client), csvCell(e.description), formatHours(e.minutes), e.billable ? "yes" : "no"].join(","),
    ),
  ];
}

function markdownExport(entries: readonly Entry[]): string[] {
  const total = entries.reduce((sum, e) => sum + e.minutes, 0);
  return [
    "| Project | Client | Description | Hours | Billable |",
    "|---|---|---|---:|---|",
    ...entries.map((e) => {
      const client = markdownCell(e.client) || EM_DASH;
      const billable = e.billable ? "✓" : EM_DASH;
      return `| ${markdownCell(e.project)} | ${client} | ${markdownCell(e.description)} | ${formatHours(e.minutes)} | ${billable} |`;
    }),
    `| **Total** | | | **${formatHours(total)}** | |`,
  ];
}

function textExport(entries: readonly Entry[]): string[] {
  return entries.map((e) => `${formatHours(e.minutes)}h  ${e.project}${e.client ? ` (${e.client})` : ""} ${EM_DASH} ${e.description}`);
}

/**
 * The export text of the entries in the given format: lines joined by a line feed, no
 * line break at the end. An unknown format gives the empty text.
 */
export function formatExport(entries: readonly Entry[], format: string): string {
  switch (format) {
    case "csv":
      return csvExport(entries).join("\n");
    case "markdown":
      return markdownExport(entries).join("\n");
    case "text":
      return textExport(entries).join("\n");
    default:
      return "";
  }
}
