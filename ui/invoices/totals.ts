// Invoice totals and the money text shown wherever an amount appears.
import type { InvoiceLine } from "./lines";

export interface InvoiceTotals {
  subtotal: number;
  vat: number;
  total: number;
}

/** VAT rate in percent. Nothing is rounded: display rounds, the store keeps doubles. */
export function invoiceTotals(lines: readonly Pick<InvoiceLine, "amount">[], vatRate: number): InvoiceTotals {
  let subtotal = 0;
  for (const line of lines) subtotal += line.amount;
  const vat = (subtotal * vatRate) / 100;
  return { subtotal, vat, total: subtotal + vat };
}

const TWO_DECIMALS = { minimumFractionDigits: 2, maximumFractionDigits: 2 } as const;
const formats = new Map<string, Intl.NumberFormat>();
const plain = new Intl.NumberFormat("nb-NO", TWO_DECIMALS);

/**
 * The amount in the "nb-NO" currency pattern with two decimals (1 234,50 kr, the
 * gaps U+00A0, negatives with U+2212). Halves round away from zero, for display only.
 * A code that Intl refuses (a typo in the currency setting) follows the figure as it is.
 */
export function formatMoney(amount: number, currency: string): string {
  const format = formats.get(currency) ?? currencyFormat(currency);
  return format ? format.format(amount) : `${plain.format(amount)}\u00a0${currency}`;
}

function currencyFormat(currency: string): Intl.NumberFormat | undefined {
  try {
    const format = new Intl.NumberFormat("nb-NO", { style: "currency", currency, ...TWO_DECIMALS });
    formats.set(currency, format);
    return format;
  } catch {
    return undefined;
  }
}
