// Text widths of the standard fonts from one table per font, built on first
// use: pdf-lib's widthOfTextAtSize makes a glyph object per character and
// looks kerning up by glyph name, some 35 µs a text in WebKit. The same whole
// font units are summed in the same order, so each width is the same number.
import { Encodings, Font, type IFontNames } from "@pdf-lib/standard-fonts";

interface WidthTable {
  /** Advance by UTF-16 code unit; WinAnsi has no code point outside the BMP. */
  widths: Map<number, number>;
  /** Kerning by left * 0x10000 + right. */
  kerning: Map<number, number>;
}

const tables = new Map<string, WidthTable>();

function buildTable(fontName: string): WidthTable {
  const font = Font.load(fontName as IFontNames);
  const widths = new Map<number, number>();
  const codesOf = new Map<string, number[]>();
  for (const codePoint of Encodings.WinAnsi.supportedCodePoints) {
    const glyph = Encodings.WinAnsi.encodeUnicodeCodePoint(codePoint).name;
    // pdf-lib's default for a glyph the font gives no width.
    widths.set(codePoint, font.getWidthOfGlyph(glyph) || 250);
    codesOf.set(glyph, [...(codesOf.get(glyph) ?? []), codePoint]);
  }
  const kerning = new Map<number, number>();
  for (const [left, right, amount] of font.KernPairs) {
    for (const l of codesOf.get(left) ?? []) for (const r of codesOf.get(right) ?? []) kerning.set(l * 0x10000 + r, amount);
  }
  return { widths, kerning };
}

/**
 * The width in points of text in a standard WinAnsi font (as PDFFont.name
 * gives it) at size; throws on a character the encoding lacks, as pdf-lib does.
 */
export function textWidth(fontName: string, text: string, size: number): number {
  let table = tables.get(fontName);
  if (!table) tables.set(fontName, (table = buildTable(fontName)));
  const { widths, kerning } = table;
  let total = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    const width = widths.get(code);
    if (width === undefined) throw new Error(`WinAnsi cannot encode U+${code.toString(16).toUpperCase()}`);
    const next = i + 1 < text.length ? text.charCodeAt(i + 1) : -1;
    total += width + (next < 0 ? 0 : (kerning.get(code * 0x10000 + next) ?? 0));
  }
  return total * (size / 1000);
}
