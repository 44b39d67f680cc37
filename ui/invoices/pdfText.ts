// Text for the PDF's two standard fonts: only what WinAnsiEncoding can show.

const CP1252_EXTRAS = new Set([
  0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017d, 0x017e, 0x0192, 0x02c6, 0x02dc, 0x2013, 0x2014, 0x2018,
  0x2019, 0x201a, 0x201c, 0x201d, 0x201e, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203a, 0x20ac,
  0x2122,
]);

/** Letters that neither the encoding nor a decomposition can show. */
export const WINANSI_FALLBACKS: Readonly<Record<string, string>> = { Ł: "L", ł: "l", Đ: "D", đ: "d" };

/** Whether WinAnsiEncoding has a code for the code point (control characters have none). */
export function canEncodeWinAnsi(codePoint: number): boolean {
  return (
    (codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff) || CP1252_EXTRAS.has(codePoint)
  );
}

const encodable = (text: string): boolean => [...text].every((c) => canEncodeWinAnsi(c.codePointAt(0)!));

function stripped(char: string): string {
  return char.normalize("NFKD").replace(/\p{M}/gu, "");
}

function safeChar(char: string): string {
  if (canEncodeWinAnsi(char.codePointAt(0)!)) return char;
  const plain = stripped(char);
  if (plain !== "" && plain !== char && encodable(plain)) return plain;
  return WINANSI_FALLBACKS[char] ?? "?";
}

/**
 * The text as the standard fonts can draw it. It is composed (NFC) first, so a
 * decomposed "å" prints as "å" rather than "a?"; the spaces and minus sign of the
 * number formats become their WinAnsi kin; then each code point stays, loses its
 * marks (ő -> o, ﬁ -> fi), takes a fixed fallback (Ł -> L) or becomes "?".
 */
export function pdfSafeText(text: string): string {
  const plain = text.normalize("NFC").replace(/[\u202f\u2009\u2007]/g, "\u00a0").replace(/\u2212/g, "-");
  let out = "";
  for (const char of plain) out += safeChar(char);
  return out;
}

/** Measures a text in one font at one size, in points. */
export type MeasureText = (text: string) => number;

/**
 * The safe text cut to fit `limit` points: the longest start of it that fits with
 * "…" after it, trailing white space dropped, then "…". A limit narrower than "…"
 * gives "…" alone. This is the text that dropping one character at a time from
 * the end would leave, found in O(log n) measures of the kept part only: measure
 * must grow with every character added before the "…", which both Helvetica
 * fonts do even across their kerning pairs (by at least 62 units of 1000).
 */
export function fitText(text: string, limit: number, measure: MeasureText): string {
  const safe = pdfSafeText(text);
  if (measure(safe) <= limit) return safe;
  const fits = (length: number) => measure(`${safe.slice(0, length)}\u2026`) <= limit;
  // Gallop from the start, then bisect: fits(lo) holds, fits(hi) does not.
  let lo = 0;
  let hi = 1;
  while (hi <= safe.length && fits(hi)) {
    lo = hi;
    hi *= 2;
  }
  hi = Math.min(hi, safe.length + 1);
  while (hi - lo > 1) {
    const mid = (lo + hi) >>> 1;
    if (fits(mid)) lo = mid;
    else hi = mid;
  }
  return `${safe.slice(0, lo).trimEnd()}\u2026`;
}
