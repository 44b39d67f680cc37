// The export dialog's copy: clipboard first, then the approved entries are marked
// exported one by one, then the root is told. Failures are silent by design: the dialog
// simply stays open and a second copy marks what is left.
import type { Backend } from "../store/backend";
import type { Entry } from "../store/types";
import type { ExportFormatKey } from "./exportFormat";

/** "1 entry (CSV)", "2 entries (MARKDOWN)": what the root's toast says was copied. */
export function exportLabel(count: number, format: ExportFormatKey): string {
  return `${count} ${count === 1 ? "entry" : "entries"} (${format.toUpperCase()})`;
}

/**
 * Copies the text, then marks each selected approved entry that has an id "exported",
 * in order, each after the one before, then calls onCopied with the label. Resolves
 * true when all of that happened, false at the first failure (nothing after it runs).
 */
export async function copyExport(
  ops: Pick<Backend, "copyText" | "setEntryStatus">,
  text: string,
  selected: readonly Entry[],
  format: ExportFormatKey,
  onCopied: (label: string) => void,
): Promise<boolean> {
  try {
    await ops.copyText(text);
    for (const entry of selected) {
      if (entry.status === "approved" && entry.id != null) await ops.setEntryStatus(entry.id, "exported");
    }
  } catch {
    return false;
  }
  onCopied(exportLabel(selected.length, format));
  return true;
}
