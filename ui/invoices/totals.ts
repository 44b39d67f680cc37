// Invoice totals and the money text shown wherever an amount appears.
import { formatNumberNo } from "../kit/format";
import type { InvoiceLine } from "./lines";
import { percentOfMoney, roundMoney, sumMoney } from "./money";

export interface InvoiceTotals {
  subtotal: number;
  vat: number;
  total: number;
}

/**
 * VAT rate in percent. In whole øre, so the printed figures add up: the subtotal
 * is the sum of the rounded line amounts, the VAT the subtotal × rate rounded,
 * the total their sum.
 */
export function invoiceTotals(lines: readonly Pick<InvoiceLine, "amount">[], vatRate: number): InvoiceTotals {
  const subtotal = sumMoney(lines.map((l) => l.amount));
  const vat = percentOfMoney(subtotal, vatRate);
  return { subtotal, vat, total: sumMoney([subtotal, vat]) };
}

const symbols = new Map<string, string>();

/** The currency's symbol in "nb-NO" (kr, €, or the code itself), or the text as given when Intl refuses it. */
function currencySymbol(currency: string): string {
  let symbol = symbols.get(currency);
  if (symbol === undefined) {
    try {
      const parts = new Intl.NumberFormat("nb-NO", { style: "currency", currency }).formatToParts(1);
      symbol = parts.find((p) => p.type === "currency")?.value ?? currency;
    } catch {
      symbol = currency; // a typo in the currency setting still shows the amount
    }
    symbols.set(currency, symbol);
  }
  return symbol;
}

/**
 * The amount in the "nb-NO" currency pattern with two decimals: 1 234,50 kr, the
 * gaps U+00A0, negatives led by U+2212; rounded to øre on its decimal value,
 * halves away from zero (999 999,995 reads 1 000 000,00). The pattern is put
 * together here because the engines' locale data differ (an older ICU puts "kr"
 * in front); only the symbol is taken from Intl.
 */
export function formatMoney(amount: number, currency: string): string {
  const figure = formatNumberNo(Math.abs(roundMoney(amount)), 2);
  const sign = amount < 0 && /[1-9]/.test(figure) ? "\u2212" : "";
  return `${sign}${figure}\u00a0${currencySymbol(currency)}`;
}
