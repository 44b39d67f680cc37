// The status vocabulary of invoices and the figures the invoices view sums up.
import type { Invoice, InvoiceStatus } from "../store/types";
import { sumMoney } from "./money";

export interface InvoiceStatusLook {
  key: InvoiceStatus;
  label: string;
  dot: string;
  chip: string;
}

/** In menu order. */
export const INVOICE_STATUSES: readonly InvoiceStatusLook[] = [
  { key: "draft", label: "Draft", dot: "#8f939b", chip: "bg-white/[0.06] text-ink-2" },
  { key: "sent", label: "Sent", dot: "#0a84ff", chip: "bg-accent-soft text-accent" },
  { key: "paid", label: "Paid", dot: "#30d158", chip: "bg-billable-soft text-billable" },
];

export const OVERDUE_CHIP = "bg-vermilion/15 text-vermilion";

/**
 * The look of a stored status. The store takes any text; one this interface never
 * writes shows as itself in the draft colours.
 */
export function statusLook(status: string): InvoiceStatusLook {
  return INVOICE_STATUSES.find((s) => s.key === status) ?? { ...INVOICE_STATUSES[0]!, label: status };
}

/** Sent and due before today (date keys compare as text); due today is not overdue. */
export function isOverdue(invoice: Pick<Invoice, "status" | "due_date">, today: string): boolean {
  return invoice.status === "sent" && invoice.due_date < today;
}

export interface InvoiceSummary {
  sentCount: number;
  overdueCount: number;
  outstanding: number;
  paidCount: number;
  paid: number;
  drafts: number;
}

/** Sums stored totals in whole øre, whatever each invoice's currency is. */
export function invoiceSummary(invoices: readonly Invoice[], today: string): InvoiceSummary {
  const summary: InvoiceSummary = { sentCount: 0, overdueCount: 0, outstanding: 0, paidCount: 0, paid: 0, drafts: 0 };
  for (const invoice of invoices) {
    if (invoice.status === "sent") {
      summary.sentCount += 1;
      summary.outstanding = sumMoney([summary.outstanding, invoice.total]);
      if (isOverdue(invoice, today)) summary.overdueCount += 1;
    } else if (invoice.status === "paid") {
      summary.paidCount += 1;
      summary.paid = sumMoney([summary.paid, invoice.total]);
    } else if (invoice.status === "draft") {
      summary.drafts += 1;
    }
  }
  return summary;
}
