// Drawing an invoice and handing it to the save dialog, for the list and the editor.
import type { Backend } from "../store/backend";
import type { SettingsMap } from "../store/types";
import { invoiceFileName } from "./invoiceFileName";
import type { InvoiceRecord } from "./invoicePdf";

export interface SavedPdf {
  base64: string;
  /** Where the file went; null when the user cancelled the dialog. */
  path: string | null;
}

/** The PDF module is loaded on first use: the page starts without the PDF writer. */
export async function drawInvoicePdf(invoice: InvoiceRecord, settings: SettingsMap): Promise<string> {
  const { buildInvoicePdf } = await import("./invoicePdf");
  return buildInvoicePdf(invoice, settings);
}

/** Draws (unless already drawn) and saves; rejects with the failing step's error. */
export async function saveInvoicePdf(
  backend: Pick<Backend, "savePdf">,
  invoice: InvoiceRecord,
  settings: SettingsMap,
  drawn = "",
): Promise<SavedPdf> {
  const base64 = drawn !== "" ? drawn : await drawInvoicePdf(invoice, settings);
  const path = await backend.savePdf(invoiceFileName(invoice), base64);
  return { base64, path };
}
