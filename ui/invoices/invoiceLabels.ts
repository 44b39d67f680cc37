// The invoice's printed labels in its two languages.
import type { SettingsMap } from "../store/types";
import { settingOrDefault } from "./settingNumber";

export type InvoiceLanguage = "nb" | "en";

export interface InvoiceLabels {
  invoice: string;
  number: string;
  issued: string;
  due: string;
  billTo: string;
  description: string;
  hours: string;
  rate: string;
  amount: string;
  subtotal: string;
  vat: string;
  total: string;
  account: string;
  orgnr: string;
  reference: string;
}

export const INVOICE_LABELS: Readonly<Record<InvoiceLanguage, InvoiceLabels>> = {
  nb: {
    invoice: "FAKTURA",
    number: "Fakturanr.",
    issued: "Fakturadato",
    due: "Forfallsdato",
    billTo: "Faktureres til",
    description: "Beskrivelse",
    hours: "Timer",
    rate: "Sats",
    amount: "Beløp",
    subtotal: "Sum eks. mva.",
    vat: "Mva.",
    total: "Å betale",
    account: "Kontonummer",
    orgnr: "Org.nr.",
    reference: "Merk betalingen med fakturanummer",
  },
  en: {
    invoice: "INVOICE",
    number: "Invoice no.",
    issued: "Issue date",
    due: "Due date",
    billTo: "Bill to",
    description: "Description",
    hours: "Hours",
    rate: "Rate",
    amount: "Amount",
    subtotal: "Subtotal (excl. VAT)",
    vat: "VAT",
    total: "Amount due",
    account: "Bank account",
    orgnr: "Org no.",
    reference: "Please reference the invoice number",
  },
};

/** "en" only for exactly "en"; every other value prints in Norwegian. */
export function invoiceLanguage(settings: SettingsMap): InvoiceLanguage {
  return settingOrDefault(settings, "biz_invoice_language") === "en" ? "en" : "nb";
}
