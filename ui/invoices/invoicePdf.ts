// Draws an invoice as an A4 PDF with the two standard Helvetica fonts. The PDF
// writer is loaded on first use so the page does not carry it from the start.
import type { Color, PDFDocument, PDFEmbeddedPage, PDFFont, PDFPage } from "pdf-lib";
import { formatNumberNo } from "../kit/format";
import type { Invoice, SettingsMap } from "../store/types";
import { INVOICE_LABELS, invoiceLanguage, type InvoiceLabels } from "./invoiceLabels";
import {
  A4_PAGE_SIZE,
  BILL_TO_GAP,
  CONTENT_WIDTH,
  HEADER_STEP,
  HOURS_END,
  LEFT,
  LINE_STEP,
  NUMBER_ROWS,
  PAGE_TOP_Y,
  RATE_END,
  RIGHT,
  billToLines,
  paginateInvoiceLines,
  sellerLines,
} from "./invoiceLayout";
import { fetchLogo } from "./invoiceLogo";
import { textWidth } from "./fontWidths";
import { embedLogo } from "./logoImage";
import { parseInvoiceLines, type InvoiceLine } from "./lines";
import { deflatePageStreams } from "./pageStreams";
import { fitText, pdfSafeText } from "./pdfText";
import { settingOrDefault } from "./settingNumber";
import { formatMoney } from "./totals";

type Rgb = [number, number, number];
export const PDF_INK: Rgb = [0.08, 0.09, 0.12];
export const PDF_MUTED: Rgb = [0.46, 0.47, 0.51];
export const PDF_RULE: Rgb = [0.87, 0.87, 0.89];
export const PDF_ACCENT: Rgb = [0.137, 0.18, 0.82];
export const PDF_FOOTER_FILL: Rgb = [0.958, 0.96, 0.968];

export type InvoiceRecord = Pick<
  Invoice,
  "number" | "client" | "bill_to" | "issue_date" | "due_date" | "currency" | "vat_rate" | "lines" | "subtotal" | "vat" | "total"
>;

interface Pen {
  page: PDFPage;
  /** The page's font; each change adds a resource to the page, so it changes only when the style does. */
  font: PDFFont | null;
  regular: PDFFont;
  bold: PDFFont;
  rgb: (r: number, g: number, b: number) => Color;
}

interface TextStyle {
  font: PDFFont;
  size: number;
  color: Rgb;
}

function draw(pen: Pen, text: string, x: number, y: number, style: TextStyle): void {
  if (pen.font !== style.font) {
    pen.page.setFont(style.font);
    pen.font = style.font;
  }
  pen.page.drawText(pdfSafeText(text), { x, y, size: style.size, color: pen.rgb(...style.color) });
}

const widthIn = (style: TextStyle, safe: string): number => textWidth(style.font.name, safe, style.size);

function drawRight(pen: Pen, text: string, xEnd: number, y: number, style: TextStyle): void {
  const safe = pdfSafeText(text);
  draw(pen, safe, xEnd - widthIn(style, safe), y, style);
}

function fit(text: string, limit: number, style: TextStyle): string {
  return fitText(text, limit, (t) => widthIn(style, t));
}

function rule(pen: Pen, y: number, thickness: number, color: Rgb, from = LEFT): void {
  pen.page.drawLine({ start: { x: from, y }, end: { x: RIGHT, y }, thickness, color: pen.rgb(...color) });
}

async function productLogo(doc: PDFDocument): Promise<PDFEmbeddedPage | null> {
  const bytes = await fetchLogo();
  return bytes ? embedLogo(doc, bytes) : null;
}

/** Header, seller and number blocks, the client block; returns where the table starts. */
function drawHeader(
  pen: Pen,
  invoice: InvoiceRecord,
  settings: SettingsMap,
  labels: InvoiceLabels,
  seller: string[],
  logo: PDFEmbeddedPage | null,
): number {
  const { regular, bold } = pen;
  let y = PAGE_TOP_Y;
  const x0 = logo ? LEFT + 36 : LEFT;
  if (logo) pen.page.drawPage(logo, { x: LEFT, y: y - 20, width: 27, height: 27 });
  const title = { font: bold, size: 15, color: PDF_INK };
  const titleWidth = widthIn(title, pdfSafeText(labels.invoice));
  const name = settingOrDefault(settings, "biz_name");
  draw(pen, fit(name === "" ? "—" : name, RIGHT - titleWidth - 12 - x0, title), x0, y - 6, title);
  drawRight(pen, labels.invoice, RIGHT, y - 5, { ...title, color: PDF_ACCENT });
  y -= HEADER_STEP;

  const small = { font: regular, size: 8.5, color: PDF_MUTED };
  seller.forEach((line, i) => draw(pen, fit(line, 260, small), x0, y - i * LINE_STEP, small));
  const figures: [string, string][] = [
    [labels.number, String(invoice.number)],
    [labels.issued, invoice.issue_date],
    [labels.due, invoice.due_date],
  ];
  figures.forEach(([label, value], i) => {
    drawRight(pen, label, RIGHT - 96, y - i * LINE_STEP, small);
    drawRight(pen, value, RIGHT, y - i * LINE_STEP, { font: bold, size: 8.5, color: PDF_INK });
  });
  y = Math.min(y - seller.length * LINE_STEP, y - NUMBER_ROWS * LINE_STEP) - 12;
  rule(pen, y, 0.5, PDF_RULE);

  y -= 26;
  draw(pen, labels.billTo.toUpperCase(), LEFT, y, { font: regular, size: 7, color: PDF_MUTED });
  y -= 14;
  const client = { font: bold, size: 11.5, color: PDF_INK };
  draw(pen, fit(invoice.client, CONTENT_WIDTH - 110, client), LEFT, y, client);
  y -= 13;
  const address = { font: regular, size: 9, color: PDF_MUTED };
  for (const line of billToLines(invoice)) {
    draw(pen, fit(line, 260, address), LEFT, y, address);
    y -= LINE_STEP;
  }
  return y - BILL_TO_GAP;
}

function drawColumnHeads(pen: Pen, labels: InvoiceLabels, y: number): number {
  const head = { font: pen.regular, size: 7, color: PDF_MUTED };
  draw(pen, labels.description.toUpperCase(), LEFT, y, head);
  drawRight(pen, labels.hours.toUpperCase(), HOURS_END, y, head);
  drawRight(pen, labels.rate.toUpperCase(), RATE_END, y, head);
  drawRight(pen, labels.amount.toUpperCase(), RIGHT, y, head);
  rule(pen, y - 7, 1, PDF_INK);
  return y - 7 - 16;
}

function drawLine(pen: Pen, line: InvoiceLine, currency: string, y: number): number {
  const body = { font: pen.regular, size: 9.5, color: PDF_INK };
  const hours = pdfSafeText(formatNumberNo(line.hours, 2));
  const limit = HOURS_END - widthIn(body, hours) - 10 - LEFT;
  draw(pen, fit(line.description === "" ? "—" : line.description, limit, body), LEFT, y, body);
  drawRight(pen, hours, HOURS_END, y, body);
  drawRight(pen, formatNumberNo(line.rate, 0), RATE_END, y, body);
  drawRight(pen, formatMoney(line.amount, currency), RIGHT, y, body);
  rule(pen, y - 9, 0.5, PDF_RULE);
  return y - 9 - 15;
}

function drawTotals(pen: Pen, invoice: InvoiceRecord, labels: InvoiceLabels, start: number): void {
  const money = (x: number) => formatMoney(x, invoice.currency);
  const label = { font: pen.regular, size: 9, color: PDF_MUTED };
  const value = { ...label, color: PDF_INK };
  let y = start - 4;
  drawRight(pen, labels.subtotal, RATE_END, y, label);
  drawRight(pen, money(invoice.subtotal), RIGHT, y, value);
  y -= 15;
  drawRight(pen, `${labels.vat} ${formatNumberNo(invoice.vat_rate, 0)} %`, RATE_END, y, label);
  drawRight(pen, money(invoice.vat), RIGHT, y, value);
  y -= 15 + 3;
  rule(pen, y + 11, 1, PDF_INK, HOURS_END - 40);
  const total = { font: pen.bold, size: 12, color: PDF_ACCENT };
  drawRight(pen, labels.total, RATE_END, y, total);
  drawRight(pen, money(invoice.total), RIGHT, y, total);
}

function drawFooter(pen: Pen, invoice: InvoiceRecord, settings: SettingsMap, labels: InvoiceLabels): void {
  pen.page.drawRectangle({ x: LEFT, y: 56, width: CONTENT_WIDTH, height: 46, color: pen.rgb(...PDF_FOOTER_FILL) });
  const account = settingOrDefault(settings, "biz_bank_account");
  if (account !== "") draw(pen, `${labels.account}  ${account}`, 70, 84, { font: pen.bold, size: 9.5, color: PDF_INK });
  const muted = { font: pen.regular, size: 8, color: PDF_MUTED };
  draw(pen, `${labels.reference}: ${invoice.number}`, 70, 68, muted);
  drawRight(pen, "Pelmor", RIGHT - 14, 68, muted);
}

/**
 * The invoice as a PDF in Base64 (standard alphabet, padded, no prefix). The
 * totals printed are the stored ones. Rejects when a stored line cannot be drawn.
 */
export async function buildInvoicePdf(invoice: InvoiceRecord, settings: SettingsMap): Promise<string> {
  const { PDFDocument, StandardFonts, rgb } = await import("pdf-lib");
  const language = invoiceLanguage(settings);
  const labels = INVOICE_LABELS[language];
  const doc = await PDFDocument.create();
  doc.setTitle(`${labels.invoice} ${invoice.number}`);
  doc.setCreator("Pelmor");
  const [regular, bold, logo] = await Promise.all([
    doc.embedFont(StandardFonts.Helvetica),
    doc.embedFont(StandardFonts.HelveticaBold),
    productLogo(doc),
  ]);
  const pen: Pen = { page: doc.addPage(A4_PAGE_SIZE), font: null, regular, bold, rgb };
  const newPage = () => {
    pen.page = doc.addPage(A4_PAGE_SIZE);
    pen.font = null;
  };

  const seller = sellerLines(settings, language);
  const tableTop = drawHeader(pen, invoice, settings, labels, seller, logo);
  const layout = paginateInvoiceLines(parseInvoiceLines(invoice), seller.length, billToLines(invoice).length);
  let y = tableTop;
  layout.pages.forEach((lines, i) => {
    if (i > 0) newPage();
    y = drawColumnHeads(pen, labels, i === 0 ? tableTop : PAGE_TOP_Y);
    for (const line of lines) y = drawLine(pen, line, invoice.currency, y);
  });
  if (layout.totalsOnFreshPage) {
    newPage();
    y = PAGE_TOP_Y;
  }
  drawTotals(pen, invoice, labels, y);
  drawFooter(pen, invoice, settings, labels);
  await deflatePageStreams(doc);
  // A classic cross-reference table: object and xref streams would be two more deflates.
  return doc.saveAsBase64({ useObjectStreams: false });
}
