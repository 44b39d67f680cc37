import { PDFDocument, StandardFonts, type PDFFont } from "pdf-lib";
import { beforeAll, describe, expect, it } from "vitest";
import { invoiceFileName } from "./invoiceFileName";
import { invoiceLanguage } from "./invoiceLabels";
import { canEncodeWinAnsi, fitText, pdfSafeText, type MeasureText } from "./pdfText";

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

describe("fitText with the PDF's fonts", () => {
  let fonts: [string, PDFFont][];
  beforeAll(async () => {
    const doc = await PDFDocument.create();
    fonts = [
      ["Helvetica", await doc.embedFont(StandardFonts.Helvetica)],
      ["Helvetica-Bold", await doc.embedFont(StandardFonts.HelveticaBold)],
    ];
  });

  /** The cut as it was first made: one character dropped at a time from the end. */
  function fitByDropping(text: string, limit: number, width: MeasureText): string {
    const safe = pdfSafeText(text);
    if (width(safe) <= limit) return safe;
    let kept = safe;
    while (kept !== "" && width(`${kept}\u2026`) > limit) kept = kept.slice(0, -1);
    return `${kept.trimEnd()}\u2026`;
  }

  const winAnsi = Array.from({ length: 0x2200 }, (_, i) => String.fromCodePoint(i)).filter((c) =>
    canEncodeWinAnsi(c.codePointAt(0)!),
  );

  it("relies on widths that grow with every character added before the ellipsis", () => {
    for (const [name, font] of fonts) {
      let least = Infinity;
      for (const a of winAnsi) {
        const before = font.widthOfTextAtSize(`${a}\u2026`, 1000);
        for (const b of winAnsi) least = Math.min(least, font.widthOfTextAtSize(`${a}${b}\u2026`, 1000) - before);
      }
      expect(least, name).toBeGreaterThan(0);
    }
  });

  // Varied text: kerning pairs, runs of spaces, letters the fonts lack, a decomposed å.
  const varied = (n: number) => {
    const words = ["AVAVA", "L’Lo", "Tøy", "  ", "Forside i Figma", "ﬁle", "ő", "👍", "To.", "a\u030a", "W,", "yy"];
    let out = "";
    for (let i = 0; out.length < n; i++) out += words[(i * 7 + (i >> 3)) % words.length] + (i % 5 === 0 ? " " : "");
    return out.slice(0, n);
  };

  const LIMITS = [0.5, 8, 20, 60, 113.7, 260, 373.28, 483.28];
  // The old cut measures once per dropped character, so long texts get fewer rows.
  it.each([
    ["empty", "", [9.5, 15], LIMITS],
    ["one letter", "W", [9.5, 15], LIMITS],
    ["a short description", "03.03 · Forside i Figma for Nordlys", [9.5, 15], LIMITS],
    ["spaces before the cut", "Tøy          og mer tekst som ikke får plass her i det hele tatt", [9.5, 15], LIMITS],
    ["300 characters", varied(300), [9.5, 15], LIMITS],
    ["2,000 characters", varied(2_000), [9.5], [113.7, 364.28]],
  ])("cuts %s exactly as dropping one character at a time did", (_label, text, sizes, limits) => {
    for (const [name, font] of fonts) {
      for (const size of sizes) {
        const width = (t: string) => font.widthOfTextAtSize(t, size);
        for (const limit of limits) {
          expect(fitText(text, limit, width), `${name} ${size} at ${limit}`).toBe(fitByDropping(text, limit, width));
        }
      }
    }
  });

  it("measures a 40,000-character text a few dozen times, not once per dropped character", () => {
    const [, font] = fonts[0]!;
    let measures = 0;
    const fitted = fitText(varied(40_000), 364.28, (t) => (measures++, font.widthOfTextAtSize(t, 9.5)));
    expect(fitted.endsWith("…")).toBe(true);
    expect(measures).toBeLessThan(40);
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
