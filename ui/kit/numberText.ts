// What a number field's text may be, and how an edit changes it. No framework here:
// the field (NumberField.tsx) checks every insertion against these before it enters.

// A number as far as it has been typed: "", "-", ".", "1.", ".5", "1e", "1e-", up to
// a whole number in plain or exponent form. No plus sign, no thousands separator.
const NUMBER_SO_FAR = /^-?(?:(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d*)?|\.)?$/;

/** True when the text is a number, or the start of one as it is typed. */
export function isNumberSoFar(text: string): boolean {
  return NUMBER_SO_FAR.test(text);
}

/**
 * The text after inserting `insertion` over the selection [start, end) of `text`:
 * what a typed key, a paste or a replacement would leave in the field.
 */
export function withInsertion(text: string, start: number, end: number, insertion: string): string {
  return text.slice(0, start) + insertion + text.slice(end);
}

/**
 * What a single insertion stands for in a number field: a typed comma is the
 * decimal point; anything else as it is. A comma inside a longer insertion (a paste
 * such as "1,234") is left as it is, so that the insertion is refused whole: it may
 * be a thousands separator as well as a decimal mark.
 */
export function asNumberInsertion(insertion: string): string {
  return insertion === "," ? "." : insertion;
}

/**
 * The text one step up (+1) or down (-1) from the field's number, as the arrow keys
 * of a number input give it: from 0 when the text is no number, held within the
 * bounds, without the float's noise (0.1 + 0.2 gives "0.3").
 */
export function steppedText(text: string, step: number, direction: 1 | -1, min?: number, max?: number): string {
  const n = Number(text);
  const from = text.trim() === "" || !Number.isFinite(n) ? 0 : n;
  const next = Math.min(max ?? Infinity, Math.max(min ?? -Infinity, from + direction * step));
  return String(Number(next.toPrecision(12)));
}
