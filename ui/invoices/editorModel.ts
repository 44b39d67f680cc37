// The invoice editor's starting values, fixed values and the record it stores.
import { shiftDateKey, toDateKey } from "../kit/format";
import type { Invoice, InvoiceStatus, Project, SettingsMap } from "../store/types";
import { parseInvoiceLines, serializeInvoiceLines, type InvoiceLine } from "./lines";
import { settingInteger, settingNumber, settingOrDefault } from "./settingNumber";
import { invoiceTotals } from "./totals";

export type LineMode = "entry" | "project";

/** Date key of the first day of d's month (local calendar). */
export function monthStart(d: Date = new Date()): string {
  return toDateKey(new Date(d.getFullYear(), d.getMonth(), 1, 12));
}

/** Date key of the last day of d's month (local calendar). */
export function monthEnd(d: Date = new Date()): string {
  return toDateKey(new Date(d.getFullYear(), d.getMonth() + 1, 0, 12));
}

/** First and last day of the calendar month before the one of `today`. */
export function lastMonth(today: Date = new Date()): { start: string; end: string } {
  const first = new Date(today.getFullYear(), today.getMonth() - 1, 1, 12);
  return { start: monthStart(first), end: monthEnd(first) };
}

/** The distinct non-empty clients of billable projects, in list order. */
export function clientChoices(projects: readonly Project[]): string[] {
  return [...new Set(projects.filter((p) => p.billable && p.client !== "").map((p) => p.client))];
}

/** What edit mode takes from the invoice and create mode from the settings. */
export interface FixedValues {
  number: number;
  vatRate: number;
  currency: string;
}

/**
 * The number a new invoice gets: `invoice_next_number` (1001 when 0 or not a whole
 * number), or past the highest stored number when that is higher, so a counter set
 * back or left behind never proposes a number that is taken.
 */
export function nextInvoiceNumber(settings: SettingsMap, highestStored: number | null): number {
  const next = settingInteger(settings, "invoice_next_number", 1001);
  const counter = next === 0 ? 1001 : next;
  return highestStored === null ? counter : Math.max(counter, highestStored + 1);
}

export function fixedValues(invoice: Invoice | null, settings: SettingsMap, highestStored: number | null = null): FixedValues {
  if (invoice) return { number: invoice.number, vatRate: invoice.vat_rate, currency: invoice.currency };
  return {
    number: nextInvoiceNumber(settings, highestStored),
    vatRate: settingNumber(settings, "biz_vat_rate", 0),
    currency: settingOrDefault(settings, "biz_currency") || "NOK",
  };
}

export interface InvoiceForm {
  client: string;
  billTo: string;
  status: InvoiceStatus;
  issueDate: string;
  dueDate: string;
  lines: InvoiceLine[];
}

/** Payment days: 14 when the setting is empty or not a whole number. */
export function paymentDays(settings: SettingsMap): number {
  return settingInteger(settings, "biz_payment_days", 14);
}

export function initialForm(invoice: Invoice | null, projects: readonly Project[], settings: SettingsMap, today: string): InvoiceForm {
  if (invoice) {
    return {
      client: invoice.client,
      billTo: invoice.bill_to,
      status: invoice.status,
      issueDate: invoice.issue_date,
      dueDate: invoice.due_date,
      lines: parseInvoiceLines(invoice),
    };
  }
  return {
    client: clientChoices(projects)[0] ?? "",
    billTo: "",
    status: "draft",
    issueDate: today,
    dueDate: shiftDateKey(today, paymentDays(settings)),
    lines: [],
  };
}

/** The invoice as stored and drawn: totals from the lines, lines without entry ids. */
export function invoiceRecord(id: number | null | undefined, fixed: FixedValues, form: InvoiceForm): Invoice {
  const totals = invoiceTotals(form.lines, fixed.vatRate);
  return {
    ...(id == null ? {} : { id }),
    number: fixed.number,
    client: form.client,
    bill_to: form.billTo,
    issue_date: form.issueDate,
    due_date: form.dueDate,
    currency: fixed.currency,
    vat_rate: fixed.vatRate,
    lines: serializeInvoiceLines(form.lines),
    subtotal: totals.subtotal,
    vat: totals.vat,
    total: totals.total,
    status: form.status,
  };
}

export const isDateKey = (key: string): boolean => /^\d{4}-\d{2}-\d{2}$/.test(key);

/**
 * Whether the form may be stored (created or saved): a client that is not blank, at
 * least one line, and an issue and a due date that are both complete "YYYY-MM-DD"
 * keys. A cleared date field gives "", which would store a blank date on the PDF and
 * make a sent invoice overdue at once.
 */
export function formComplete(form: InvoiceForm): boolean {
  return form.lines.length > 0 && form.client.trim() !== "" && isDateKey(form.issueDate) && isDateKey(form.dueDate);
}
