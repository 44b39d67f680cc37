import { describe, expect, it } from "vitest";
import { invoiceFileName } from "./invoiceFileName";
import { invoiceLanguage } from "./invoiceLabels";
import { canEncodeWinAnsi, fitText, pdfSafeText } from "./pdfText";

describe("pdfSafeText", () => {
  it.each([
    ["plain ASCII", "Acme AS 2025", "Acme AS 2025"],
    ["Norwegian letters and the symbols the encoding has", "æøå ÆØÅ € £ – “x”", "æøå ÆØÅ € £ – “x”"],
    ["a decomposed å as one letter", "Bla\u030ab\u00e6r", "Blåbær"],
    ["Polish and Croatian letters by their fallbacks", "Łodź Đakovo đ ł", "Lodz Dakovo d l"],
    ["marks dropped where no precomposed form is encodable", "ő ș ǖ", "o s u"],
    ["a ligature by its letters", "\ufb01le", "file"],
    ["an emoji as one ? per code point", "ok 👍🏽!", "ok ??!"],
    ["right-to-left letters as ?", "שלום", "????"],
    ["controls as ?", "a\tb\r\nc", "a?b??c"],
    ["number-format spaces as no-break spaces, the minus as a hyphen", "\u22121\u202f234\u20095\u2007", "-1\u00a0234\u00a05\u00a0"],
  ])("keeps %s drawable", (_label, text, safe) => {
    expect(pdfSafeText(text)).toBe(safe);
  });

  it("leaves only encodable code points whatever comes in", () => {
    const all = Array.from({ length: 0x2200 }, (_, i) => String.fromCodePoint(i)).join("");
    expect([...pdfSafeText(all)].every((c) => canEncodeWinAnsi(c.codePointAt(0)!))).toBe(true);
  });

  it.each([
    [0x1f, false],
    [0x20, true],
    [0x7f, false],
    [0x9f, false],
    [0xa0, true],
    [0xff, true],
    [0x0100, false],
    [0x20ac, true],
    [0x2122, true],
    [0x2212, false],
  ])("U+%s encodable: %s", (cp, yes) => {
    expect(canEncodeWinAnsi(cp)).toBe(yes);
  });
});

describe("fitText", () => {
  // One point per character keeps the widths readable.
  const measure = (t: string) => t.length;

  it.each([
    ["short text", "abc", 3, "abc"],
    ["a cut with the ellipsis", "abcdef", 4, "abc…"],
    ["white space before the ellipsis dropped", "ab   cdef", 6, "ab…"],
    ["ellipsis alone when nothing fits", "abcdef", 0.5, "…"],
    ["the safe form measured", "a👍b", 3, "a?b"],
  ])("gives %s", (_label, text, limit, fitted) => {
    expect(fitText(text, limit, measure)).toBe(fitted);
  });
});

describe("invoiceFileName", () => {
  it.each([
    ["Bjørk & Co AS", "faktura-1001-Bjørk-Co-AS.pdf"],
    ["!!! ...", "faktura-1001-kunde.pdf"],
    ["", "faktura-1001-kunde.pdf"],
    ["  Café Ñandú  ", "faktura-1001-Café-Ñandú.pdf"],
    ["a/b\\c:d", "faktura-1001-a-b-c-d.pdf"],
    ["Studio ٣ 😀", "faktura-1001-Studio-٣.pdf"],
  ])("names the file for %j", (client, name) => {
    expect(invoiceFileName({ number: 1001, client })).toBe(name);
  });
});

describe("invoiceLanguage", () => {
  it.each([
    [{ biz_invoice_language: "en" }, "en"],
    [{ biz_invoice_language: "nb" }, "nb"],
    [{ biz_invoice_language: "" }, "nb"],
    [{ biz_invoice_language: "EN" }, "nb"],
    [{ biz_invoice_language: "de" }, "nb"],
    [{}, "nb"],
  ])("%j prints in %s", (settings, language) => {
    expect(invoiceLanguage(settings)).toBe(language);
  });
});
