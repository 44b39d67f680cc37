// The one way invoicing reads a setting, and the number forms built on it.
import { SETTING_DEFAULTS } from "../store/settings";
import type { SettingsMap } from "../store/types";

/**
 * The stored text of a key, or its entry in SETTING_DEFAULTS when the map has no
 * value at all. A stored empty text is returned as it is.
 */
export function settingOrDefault(settings: SettingsMap, key: string): string {
  const own = Object.prototype.hasOwnProperty.call(settings, key) ? settings[key] : undefined;
  return own ?? SETTING_DEFAULTS[key] ?? "";
}

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/**
 * The setting as a finite number; `whenBad` when its text is empty or not a plain
 * decimal number (so a stray "abc" never reaches a PDF as NaN).
 */
export function settingNumber(settings: SettingsMap, key: string, whenBad: number): number {
  const text = settingOrDefault(settings, key).trim();
  if (!DECIMAL.test(text)) return whenBad;
  const n = Number(text);
  return Number.isFinite(n) ? n : whenBad;
}

/**
 * The setting as a whole number that the core's 64-bit columns accept; `whenBad`
 * for anything else, fractions included.
 */
export function settingInteger(settings: SettingsMap, key: string, whenBad: number): number {
  const n = settingNumber(settings, key, whenBad);
  return Number.isSafeInteger(n) ? n : whenBad;
}
