import type { Invoice } from "../store/types";

/**
 * "faktura-<number>-<client slug>.pdf": runs of anything but letters and digits
 * become one "-", with none at either end; an empty slug reads "kunde".
 */
export function invoiceFileName(invoice: Pick<Invoice, "number" | "client">): string {
  const slug = invoice.client.replace(/[^\p{L}\p{N}]+/gu, "-").replace(/^-/, "").replace(/-$/, "");
  return `faktura-${invoice.number}-${slug === "" ? "kunde" : slug}.pdf`;
}
