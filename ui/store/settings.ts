import type { SettingsMap } from "./types";

/**
 * The interface's default for every settings key, in display order. Defaults are
 * never stored: readers fall back to them only when a key is absent.
 */
export const SETTING_DEFAULTS: Readonly<Record<string, string>> = {
  idle_threshold_secs: "300",
  rounding_minutes: "6",
  ai_model: "claude-opus-5",
  ai_language: "auto",
  ai_detail: "balanced",
  api_key: "",
  gateway_key: "",
  excluded_apps: "1Password, Bitwarden, KeePassXC",
  calendar_ics_url: "",
  reminder_enabled: "0",
  reminder_time: "16:30",
  reminder_last: "",
  google_client_id: "",
  google_client_secret: "",
  biz_name: "",
  biz_orgnr: "",
  biz_address: "",
  biz_email: "",
  biz_bank_account: "",
  biz_vat_rate: "25",
  biz_currency: "NOK",
  biz_payment_days: "14",
  biz_default_rate: "1200",
  biz_invoice_language: "nb",
  invoice_next_number: "1001",
  personal_keywords:
    "facebook, instagram, youtube, netflix, tiktok, reddit, twitter, linkedin.com, vg.no, dagbladet, nrk.no, finn.no, snapchat",
};

/** Credentials: kept out of plain storage by both backends. */
export const SECRET_SETTING_KEYS: readonly string[] = [
  "api_key",
  "gateway_key",
  "google_client_secret",
  "calendar_ics_url",
  "google_refresh_token",
  "google_access_token",
];

/**
 * The value of a key: the stored text when present (an empty text counts), else
 * its default, else "" for keys without a default.
 */
export function settingValue(settings: SettingsMap, key: string): string {
  if (Object.prototype.hasOwnProperty.call(settings, key)) return settings[key] ?? "";
  return SETTING_DEFAULTS[key] ?? "";
}
