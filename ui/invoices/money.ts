// Money to whole øre, on the decimal value a number is written as. 100.1 × 25 %
// is 25.025 and rounds to 25.03, although the binary product lies just below it;
// sums are added in whole øre, so printed figures add up. Øre counts are exact
// integers up to 2^53 (some 90 billion kroner); beyond that a double holds no øre.

/** A finite number as the exact decimal its shortest form reads: digits / 10^scale. */
interface Decimal {
  negative: boolean;
  digits: string;
  scale: number;
}

const DECIMAL_FORM = /^(-?)(\d+)(?:\.(\d+))?(?:e([+-]\d+))?$/;

function decimalOf(x: number): Decimal {
  const [, sign, whole, fraction = "", exponent = "0"] = DECIMAL_FORM.exec(String(x))!;
  const scale = fraction.length - Number(exponent);
  const digits = `${whole}${fraction}`;
  return scale >= 0 ? { negative: sign === "-", digits, scale } : { negative: sign === "-", digits: digits + "0".repeat(-scale), scale: 0 };
}

/** n / 10^k rounded to a whole number, halves away from zero. */
function roundShift(n: bigint, k: number): bigint {
  if (k <= 0) return n * 10n ** BigInt(-k);
  const d = 10n ** BigInt(k);
  const q = n / d;
  const r = n % d;
  if ((r < 0n ? -2n * r : 2n * r) < d) return q;
  return n < 0n ? q - 1n : q + 1n;
}

/** Integers up to 15 digits multiply exactly in doubles while the product stays safe. */
const SAFE_DIGITS = 15;

/** Whole øre of a × b / 10^shift, from the exact decimal product. */
function productOre(a: number, b: number, shift: number): number {
  const x = decimalOf(a);
  const y = decimalOf(b);
  const k = x.scale + y.scale + shift - 2;
  const negative = x.negative !== y.negative;
  let ore = NaN;
  if (x.digits.length <= SAFE_DIGITS && y.digits.length <= SAFE_DIGITS && k >= -22 && k <= 22) {
    const n = Number(x.digits) * Number(y.digits);
    const d = 10 ** Math.abs(k);
    if (k < 0) {
      ore = n * d;
    } else {
      const r = n % d;
      ore = (n - r) / d + (2 * r >= d ? 1 : 0);
    }
    if (!Number.isSafeInteger(n) || !Number.isSafeInteger(ore)) ore = NaN;
  }
  if (Number.isNaN(ore)) ore = Number(roundShift(BigInt(x.digits) * BigInt(y.digits), k));
  return negative && ore !== 0 ? -ore : ore;
}

/** Whole øre of an amount: the third decimal of its shortest form decides. */
function oreOf(amount: number): number {
  // Already on an øre (the usual case): that decimal is its shortest form.
  const ore = Math.round(amount * 100);
  if (ore / 100 === amount && Number.isSafeInteger(ore)) return ore;
  return productOre(amount, 1, 0);
}

/** Øre back to kroner; past exact øre the binary value stands in. */
function kroner(ore: number, binary: () => number): number {
  return Number.isSafeInteger(ore) ? ore / 100 : binary();
}

const finite = (...xs: number[]) => xs.every(Number.isFinite);

/** The amount rounded to whole øre, halves away from zero; NaN and infinities stay. */
export function roundMoney(amount: number): number {
  return finite(amount) ? kroner(oreOf(amount), () => amount) : amount;
}

/** a × b rounded to whole øre from the exact decimal product (a line's hours × rate). */
export function multiplyMoney(a: number, b: number): number {
  return finite(a, b) ? kroner(productOre(a, b, 0), () => a * b) : a * b;
}

/** The sum of the amounts, each rounded to øre first. */
export function sumMoney(amounts: readonly number[]): number {
  const binary = () => amounts.reduce((sum, x) => sum + x, 0);
  if (!finite(...amounts)) return binary();
  return kroner(
    amounts.reduce((sum, x) => sum + oreOf(x), 0),
    binary,
  );
}

/** percent % of the amount rounded to øre, the amount rounded first: 25 % of 100.10 is 25.03. */
export function percentOfMoney(amount: number, percent: number): number {
  const binary = () => (amount * percent) / 100;
  return finite(amount, percent) ? kroner(productOre(oreOf(amount), percent, 4), binary) : binary();
}
