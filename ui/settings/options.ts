// The settings view's fixed lists: its sections and the options of its dropdowns.
import type { DropdownOption } from "./Dropdown";

export type SectionKey = "ai" | "general" | "tracking" | "privacy" | "calendar" | "invoicing" | "data";

export interface SettingsSectionInfo {
  key: SectionKey;
  label: string;
  gradient: [string, string];
}

export const SETTINGS_SECTIONS: readonly SettingsSectionInfo[] = [
  { key: "ai", label: "Pelmor AI", gradient: ["#6a68f5", "#3d3aa8"] },
  { key: "general", label: "General", gradient: ["#9a9aa2", "#6b6b72"] },
  { key: "tracking", label: "Tracking", gradient: ["#ffb340", "#e08600"] },
  { key: "privacy", label: "Privacy", gradient: ["#5ac8fa", "#0a84ff"] },
  { key: "calendar", label: "Calendar", gradient: ["#c98af5", "#8f4ad0"] },
  { key: "invoicing", label: "Invoicing", gradient: ["#3ecf6f", "#1d9d4b"] },
  { key: "data", label: "Data", gradient: ["#ff7b72", "#d63c34"] },
];

export const ENGINE_OPTIONS: readonly DropdownOption[] = [
  { value: "pelmor-ai", label: "Pelmor AI — fast, built for time reasoning" },
  { value: "claude-sonnet-5", label: "Claude Sonnet 5 — sharpest segmentation" },
  { value: "claude-opus-5", label: "Claude Opus 5 — best write-ups" },
];

export const ROUNDING_OPTIONS: readonly DropdownOption[] = [
  { value: "1", label: "Exact minutes" },
  { value: "5", label: "5 min" },
  { value: "6", label: "6 min (0.1h)" },
  { value: "15", label: "15 min" },
];

export const DETAIL_OPTIONS: readonly DropdownOption[] = [
  { value: "fewer", label: "Fewer, broader entries" },
  { value: "balanced", label: "Balanced" },
  { value: "granular", label: "Granular breakdown" },
];

export const IDLE_OPTIONS: readonly DropdownOption[] = [
  { value: "60", label: "1 minute" },
  { value: "150", label: "2½ minutes" },
  { value: "300", label: "5 minutes" },
  { value: "600", label: "10 minutes" },
];

export const CURRENCY_OPTIONS: readonly DropdownOption[] = ["NOK", "EUR", "USD", "SEK", "DKK", "GBP"].map((c) => ({
  value: c,
  label: c,
}));

export const INVOICE_LANGUAGE_OPTIONS: readonly DropdownOption[] = [
  { value: "nb", label: "Norsk" },
  { value: "en", label: "English" },
];

/** The engine's name as the status line shows it: its label up to " — ", or the raw id. */
export function engineName(id: string): string {
  const label = ENGINE_OPTIONS.find((o) => o.value === id)?.label;
  return label ? label.split(" — ")[0]! : id;
}
