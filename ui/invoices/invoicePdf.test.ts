// @vitest-environment node
// Reads the PDF back with poppler, the way any viewer would.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PDFDocument, PDFPageEmbedder } from "pdf-lib";
import { afterAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { SettingsMap } from "../store/types";
import { fetchLogo } from "./invoiceLogo";
import { buildInvoicePdf, type InvoiceRecord } from "./invoicePdf";
import { serializeInvoiceLines, type InvoiceLine } from "./lines";

vi.mock("./invoiceLogo", () => ({ fetchLogo: vi.fn() }));
const logo = readFileSync(join(__dirname, "../assets/pelmor.png"));
beforeEach(() => vi.mocked(fetchLogo).mockResolvedValue(new Uint8Array(logo)));

const dir = mkdtempSync(join(tmpdir(), "invoice-pdf-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

let fileCount = 0;
async function pdfFile(invoice: Partial<InvoiceRecord>, settings: SettingsMap = {}): Promise<string> {
  const base64 = await buildInvoicePdf({ ...INVOICE, ...invoice }, settings);
  expect(base64).toMatch(/^[A-Za-z0-9+/]*={0,2}$/);
  const file = join(dir, `${++fileCount}.pdf`);
  writeFileSync(file, Buffer.from(base64, "base64"));
  return file;
}

const poppler = (tool: string, ...args: string[]) => execFileSync(tool, args, { encoding: "utf8" });
/** Layout text of the given page (all pages by default), no-break spaces as spaces. */
const text = (file: string, page?: number) =>
  poppler("pdftotext", "-layout", ...(page ? ["-f", `${page}`, "-l", `${page}`] : []), file, "-").replace(/\u00a0/g, " ");
const pageCount = (file: string) => Number(/^Pages:\s+(\d+)/m.exec(poppler("pdfinfo", file))![1]);

const line = (i: number): InvoiceLine => ({ description: `Line ${i}`, hours: 1.5, rate: 1200, amount: 1800 });
const lines = (n: number) => serializeInvoiceLines(Array.from({ length: n }, (_, i) => line(i + 1)));

const INVOICE: InvoiceRecord = {
  number: 1001,
  client: "Bjørk & Co AS",
  bill_to: "",
  issue_date: "2025-03-31",
  due_date: "2025-04-14",
  currency: "NOK",
  vat_rate: 25,
  lines: serializeInvoiceLines([{ description: "07.03 · Website", hours: 0.42, rate: 1200, amount: 504 }]),
  subtotal: 1000.5,
  vat: 250.125,
  total: 1250.625,
};

const SELLER: SettingsMap = {
  biz_name: "Fjord Konsult",
  biz_orgnr: "912 345 678",
  biz_address: "Storgata 1\n0150 Oslo",
  biz_bank_account: "1234.56.78901",
};

describe("buildInvoicePdf", () => {
  it("writes an A4 document titled by its number in the two standard fonts, not embedded, with the logo", async () => {
    const file = await pdfFile({}, SELLER);
    const info = poppler("pdfinfo", file);
    expect(info).toMatch(/^Title:\s+FAKTURA 1001$/m);
    expect(info).toMatch(/^Page size:\s+595\.28 x 841\.89 pts \(A4\)$/m);
    expect(pageCount(file)).toBe(1);
    const fonts = poppler("pdffonts", file).split("\n").slice(2).filter(Boolean);
    expect(fonts.map((f) => f.split(/\s+/).slice(0, 2).join(" ")).sort()).toEqual(["Helvetica Type", "Helvetica-Bold Type"]);
    for (const f of fonts) expect(f).toMatch(/WinAnsi\s+no\s+no\s+no/);
    expect(poppler("pdfimages", "-list", file)).toMatch(/241\s+241/);
  });

  it.each([
    [
      "nb",
      {},
      ["FAKTURA", "Fakturanr.", "Fakturadato", "Forfallsdato", "FAKTURERES TIL", "BESKRIVELSE", "TIMER", "SATS", "BELØP",
        "Sum eks. mva.", "Mva. 25 %", "Å betale", "Org.nr. 912 345 678",
        "Merk betalingen med fakturanummer: 1001"],
    ],
    [
      "en",
      { biz_invoice_language: "en" },
      ["INVOICE", "Invoice no.", "Issue date", "Due date", "BILL TO", "DESCRIPTION", "HOURS", "RATE", "AMOUNT",
        "Subtotal (excl. VAT)", "VAT 25 %", "Amount due", "Org no. 912 345 678",
        "Please reference the invoice number: 1001"],
    ],
  ])("prints the %s labels", async (_lang, language, labels) => {
    const page = text(await pdfFile({}, { ...SELLER, ...language }));
    for (const label of labels) expect(page).toContain(label);
    expect(page).toMatch(/(Kontonummer|Bank account) +1234\.56\.78901/);
    expect(page).toMatch(/Fjord Konsult/);
    expect(page).toMatch(/07\.03 · Website\s+0,42\s+1 200\s+504,00 kr/);
    expect(page).toMatch(/1 000,50 kr/);
    expect(page).toMatch(/250,13 kr/);
    expect(page).toMatch(/1 250,63 kr/);
    expect(page).toMatch(/2025-03-31/);
    expect(page).toMatch(/Pelmor/);
  });

  it("prints the stored totals, the rounded VAT rate and placeholders for what is empty", async () => {
    const page = text(
      await pdfFile({ vat_rate: 12.5, subtotal: 10, vat: 99, total: 7, lines: serializeInvoiceLines([{ ...line(1), description: "" }]) }),
    );
    expect(page).toMatch(/Mva\. 13 %\s+99,00 kr/);
    expect(page).toMatch(/Å betale\s+7,00 kr/);
    expect(page).toMatch(/^\s*—\s+1,50/m); // empty description
    expect(page).toMatch(/^\s*—\s/); // empty business name
    expect(page).not.toContain("Kontonummer");
    expect(page).toContain("Merk betalingen med fakturanummer: 1001");
  });

  it("has one page with column heads and zero totals when there are no lines", async () => {
    const file = await pdfFile({ lines: "[]", subtotal: 0, vat: 0, total: 0 });
    expect(pageCount(file)).toBe(1);
    const page = text(file);
    expect(page).toContain("BESKRIVELSE");
    expect(page.match(/0,00 kr/g)).toHaveLength(3);
  });

  it.each([
    [18, 1, 1, [1], 1],
    [19, 2, 2, [1], 1],
    [20, 2, 2, [1, 2], 2],
    [44, 3, 3, [1, 2], 2],
  ])("puts %i lines on %i pages, the totals on page %i, column heads on pages %j", async (n, pages, totalsPage, heads, lastLinePage) => {
    const file = await pdfFile({ lines: lines(n) });
    expect(pageCount(file)).toBe(pages);
    for (let p = 1; p <= pages; p++) {
      const page = text(file, p);
      expect(page.includes("Sum eks. mva."), `totals on page ${p}`).toBe(p === totalsPage);
      expect(page.includes("Merk betalingen"), `footer on page ${p}`).toBe(p === totalsPage);
      expect(page.includes("BESKRIVELSE"), `heads on page ${p}`).toBe(heads.includes(p));
    }
    expect(text(file, lastLinePage)).toMatch(new RegExp(`Line ${n}\\s`));
  });

  it("names a font on a page once per change of font, not once per text", async () => {
    const doc = await PDFDocument.load(readFileSync(await pdfFile({ lines: lines(44) }, SELLER)));
    const fontNames = doc.getPages().map((p) => p.node.normalizedEntries().Font.keys().length);
    // Page 2 holds column heads and lines only, all regular; page 1 switches for the bold figures.
    expect(fontNames[1]).toBe(1);
    expect(fontNames[0]).toBeGreaterThan(1);
    expect(fontNames[0]).toBeLessThan(12);
  });

  it("prints any Unicode in names and lines as drawable text", async () => {
    const page = text(
      await pdfFile({
        client: "Łukasz Đoković 🚀 שלום",
        bill_to: "Gate 1\r\nBla\u030abær",
        lines: serializeInvoiceLines([{ ...line(1), description: "ﬁx ő → done" }]),
      }),
    );
    expect(page).toContain("Lukasz Dokovic ? ????");
    expect(page).toContain("Gate 1?");
    expect(page).toContain("Blåbær");
    expect(page).toContain("fix o ? done");
  });

  it("cuts what does not fit with an ellipsis", async () => {
    const long = "Refactoring of the whole billing module ".repeat(4);
    const page = text(await pdfFile({ client: long, lines: serializeInvoiceLines([{ ...line(1), description: long }]) }, { biz_name: long }));
    expect(page.match(/…/g)?.length).toBe(3);
    expect(page).not.toContain(long.trim());
  });

  it.each([
    ["no logo could be fetched", null],
    ["the logo is not a PNG", new Uint8Array([1, 2, 3])],
  ])("draws the invoice without a logo when %s", async (_label, bytes) => {
    vi.mocked(fetchLogo).mockResolvedValue(bytes);
    const file = await pdfFile({}, SELLER);
    expect(poppler("pdfimages", "-list", file).split("\n").slice(2).filter(Boolean)).toEqual([]);
    expect(text(file)).toContain("Fjord Konsult");
  });

  it("decodes and draws each logo once for every PDF it goes on, keeping four logos at most", async () => {
    const embedPng = vi.spyOn(PDFDocument.prototype, "embedPng");
    const drawLogo = vi.spyOn(PDFPageEmbedder.prototype, "embedIntoContext");
    // Bytes after the end of the image: the same picture, another logo.
    const variant = (i: number) => new Uint8Array([...logo, i]);
    let file = "";
    for (const i of [1, 1, 2, 1, 3, 4, 5, 1, 2]) {
      vi.mocked(fetchLogo).mockResolvedValue(variant(i));
      file = await pdfFile({}, SELLER);
      expect(poppler("pdfimages", "-list", file)).toMatch(/241\s+241/);
    }
    // 1, 2, 3, 4 and 5 once each; 2 again after 5 pushed it out.
    expect(embedPng).toHaveBeenCalledTimes(6);
    expect(drawLogo).toHaveBeenCalledTimes(6);
    embedPng.mockRestore();
    drawLogo.mockRestore();
  });

  it("rejects a stored line whose hours cannot be printed", async () => {
    await expect(buildInvoicePdf({ ...INVOICE, lines: '[{"description":"x","hours":"abc","rate":1,"amount":1}]' }, {})).rejects.toThrow();
  });
});
