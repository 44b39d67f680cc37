// How the text typed into a number setting becomes the text stored. No framework here.

/** The bounds of a number setting, and whether it counts whole things (days, numbers). */
export interface NumberSettingRule {
  min: number;
  max?: number;
  whole?: boolean;
}

const NUMBER = /^-?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?$/;

/**
 * The text stored for a typed text: "" for an emptied field (the readers fall back);
 * otherwise the typed number held within the bounds, rounded for a whole-number
 * setting, in plain form ("2.5" days gives "3", "1e3" gives "1000", "-5" gives the
 * minimum). Null while the text is no number yet ("-", "1e") or is none its readers
 * could take (a whole number past the safe range): nothing is stored for it.
 */
export function storedSettingText(typed: string, rule: NumberSettingRule): string | null {
  if (typed === "") return "";
  if (!NUMBER.test(typed)) return null;
  const bounded = Math.min(rule.max ?? Infinity, Math.max(rule.min, Number(typed)));
  const n = rule.whole ? Math.round(bounded) : bounded;
  if (!Number.isFinite(n) || (rule.whole && !Number.isSafeInteger(n))) return null;
  return String(n);
}
