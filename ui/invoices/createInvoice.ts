// The create sequence: store, advance the number, mark the billed entries, write
// the PDF. Only a failed insert stops it; later failures are told and it goes on.
import type { Backend } from "../shell/backend";
import type { Notify } from "../shell/viewProps";
import type { Entry, Invoice, SettingsMap } from "../store/types";
import type { InvoiceLine } from "./lines";
import { errorText } from "./notifyOnError";
import { saveInvoicePdf, type SavedPdf } from "./savePdf";

export interface CreatedInvoice extends SavedPdf {
  /** The record as it was sent, without the new id. */
  record: Invoice;
}

export interface CreateDeps {
  backend: Pick<Backend, "insertInvoice" | "setEntryStatus" | "savePdf">;
  onSetting: (key: string, value: string) => Promise<void>;
  notify: Notify;
}

/** The approved collected entries that a line still bills, in collected order. */
export function entriesToMark(collected: readonly Entry[], lines: readonly InvoiceLine[]): number[] {
  const billed = new Set(lines.flatMap((l) => l.entryIds ?? []));
  return collected.flatMap((e) => (e.status === "approved" && e.id != null && billed.has(e.id) ? [e.id] : []));
}

/** Resolves with the created invoice, or null when the insert failed (nothing else was done). */
export async function createInvoice(
  deps: CreateDeps,
  record: Invoice,
  lines: readonly InvoiceLine[],
  collected: readonly Entry[],
  settings: SettingsMap,
): Promise<CreatedInvoice | null> {
  const { backend, onSetting, notify } = deps;
  try {
    await backend.insertInvoice(record);
  } catch (e) {
    notify(`Invoice failed: ${errorText(e)}`, "error");
    return null;
  }

  // The settings writer tells a failure itself.
  await onSetting("invoice_next_number", String(record.number + 1)).catch(() => {});

  let failed = 0;
  for (const id of entriesToMark(collected, lines)) {
    try {
      await backend.setEntryStatus(id, "exported");
    } catch {
      failed += 1;
    }
  }
  if (failed > 0) notify(`${failed} entries couldn't be marked as invoiced and may be picked up again.`, "warn");

  let pdf: SavedPdf = { base64: "", path: null };
  try {
    pdf = await saveInvoicePdf(backend, record, settings);
  } catch (e) {
    notify(`PDF failed: ${errorText(e)}`, "error");
  }
  notify(`Invoice ${record.number} created.`, "info");
  return { record, ...pdf };
}
