// The create sequence: one core command stores the invoice, marks the billed
// entries and advances the number together; the PDF is written after it. Only a
// failed store stops it; a PDF failure is told and the invoice stays created.
import type { Backend } from "../store/backend";
import { NOT_APPROVED_PREFIX } from "../store/localStorageBackend";
import type { Notify } from "../kit/viewProps";
import type { Entry, Invoice, SettingsMap } from "../store/types";
import type { InvoiceLine } from "./lines";
import { errorText } from "./notifyOnError";
import { saveInvoicePdf, type SavedPdf } from "./savePdf";

export interface CreatedInvoice extends SavedPdf {
  /** The record as it was sent, without the new id. */
  record: Invoice;
}

export interface CreateDeps {
  backend: Pick<Backend, "createInvoice" | "savePdf">;
  /** Brings the settings on screen up to what the store now holds. */
  onSettingsStored: () => Promise<void>;
  notify: Notify;
  /** Collects the hours anew: the store refused entries that are no longer approved. */
  collectAgain: () => void;
}

export const HOURS_CHANGED =
  "Some of these hours were billed or changed meanwhile, so no invoice was created. They are collected again: check the lines and create it again.";

/** The approved collected entries that a line still bills, in collected order. */
export function entriesToMark(collected: readonly Entry[], lines: readonly InvoiceLine[]): number[] {
  const billed = new Set(lines.flatMap((l) => l.entryIds ?? []));
  return collected.flatMap((e) => (e.status === "approved" && e.id != null && billed.has(e.id) ? [e.id] : []));
}

/**
 * Resolves with the created invoice, or null when the store refused it (nothing was
 * changed); a refusal of entries billed or changed since they were collected has the
 * hours collected again.
 */
export async function createInvoice(
  deps: CreateDeps,
  record: Invoice,
  lines: readonly InvoiceLine[],
  collected: readonly Entry[],
  settings: SettingsMap,
): Promise<CreatedInvoice | null> {
  const { backend, onSettingsStored, notify } = deps;
  try {
    await backend.createInvoice(record, entriesToMark(collected, lines));
  } catch (e) {
    const text = errorText(e);
    if (text.startsWith(NOT_APPROVED_PREFIX)) {
      notify(HOURS_CHANGED, "warn");
      deps.collectAgain();
    } else {
      notify(`Invoice failed: ${text}`, "error");
    }
    return null;
  }

  // The store advanced the next number with the invoice; writing it again would be a
  // second write that could fail a create that succeeded. Only the screen follows.
  void onSettingsStored().catch(() => {});

  let pdf: SavedPdf = { base64: "", path: null };
  try {
    pdf = await saveInvoicePdf(backend, record, settings);
  } catch (e) {
    notify(`PDF failed: ${errorText(e)}`, "error");
  }
  notify(`Invoice ${record.number} created.`, "info");
  return { record, ...pdf };
}
