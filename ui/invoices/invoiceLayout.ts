// The invoice page grid and how its lines fall onto pages. Points, origin at the
// bottom left, y upwards; a text's y is its baseline.
import type { Invoice, SettingsMap } from "../store/types";
import { INVOICE_LABELS, type InvoiceLanguage } from "./invoiceLabels";
import type { InvoiceLine } from "./lines";
import { settingOrDefault } from "./settingNumber";

export const A4_PAGE_SIZE: [number, number] = [595.28, 841.89];
export const PAGE_MARGIN = 56;
export const LEFT = PAGE_MARGIN;
export const RIGHT = A4_PAGE_SIZE[0] - PAGE_MARGIN;
export const CONTENT_WIDTH = RIGHT - LEFT;
export const HOURS_END = RIGHT - 175;
export const RATE_END = RIGHT - 100;
export const PAGE_TOP_Y = A4_PAGE_SIZE[1] - PAGE_MARGIN;
export const HEADER_STEP = 24;
export const LINE_STEP = 11.5;
export const HEADER_RULE_GAP = 12 + 26;
export const BILL_TO_HEAD = 14 + 13;
export const BILL_TO_GAP = 24;
export const TABLE_HEADER_HEIGHT = 7 + 16;
export const ROW_PITCH = 9 + 15;
export const NEW_PAGE_THRESHOLD = 170;
export const TOTALS_FIT_THRESHOLD = 175;
/** The number block beside the seller lines always has three rows. */
export const NUMBER_ROWS = 3;

export interface InvoicePageLayout {
  /** The table's lines per page; the first page's list may be empty. */
  pages: InvoiceLine[][];
  totalsOnFreshPage: boolean;
}

const nonEmptyLines = (text: string): string[] => text.split("\n").filter((l) => l !== "");

/** Org number, address lines and e-mail of the seller, each only when set. */
export function sellerLines(settings: SettingsMap, language: InvoiceLanguage): string[] {
  const orgnr = settingOrDefault(settings, "biz_orgnr");
  const email = settingOrDefault(settings, "biz_email");
  return [
    ...(orgnr === "" ? [] : [`${INVOICE_LABELS[language].orgnr} ${orgnr}`]),
    ...nonEmptyLines(settingOrDefault(settings, "biz_address")),
    ...(email === "" ? [] : [email]),
  ];
}

/** The non-empty lines of the billing address, untrimmed. */
export function billToLines(invoice: Pick<Invoice, "bill_to">): string[] {
  return nonEmptyLines(invoice.bill_to);
}

/** Where the header blocks end and the table's column heads start on page 1. */
export function tableStartY(sellerCount: number, billToCount: number): number {
  const top = PAGE_TOP_Y - HEADER_STEP;
  const rule = Math.min(top - sellerCount * LINE_STEP, top - NUMBER_ROWS * LINE_STEP) - HEADER_RULE_GAP;
  return rule - (BILL_TO_HEAD + billToCount * LINE_STEP + BILL_TO_GAP);
}

/**
 * Splits the lines over pages the way they will be drawn: a line whose baseline
 * would fall below the threshold starts a new page under repeated column heads.
 */
export function paginateInvoiceLines(
  lines: readonly InvoiceLine[],
  sellerCount: number,
  billToCount: number,
): InvoicePageLayout {
  const pages: InvoiceLine[][] = [[]];
  let r = tableStartY(sellerCount, billToCount) - TABLE_HEADER_HEIGHT;
  for (const line of lines) {
    if (r < NEW_PAGE_THRESHOLD) {
      pages.push([]);
      r = PAGE_TOP_Y - TABLE_HEADER_HEIGHT;
    }
    pages[pages.length - 1]!.push(line);
    r -= ROW_PITCH;
  }
  return { pages, totalsOnFreshPage: r < TOTALS_FIT_THRESHOLD };
}
