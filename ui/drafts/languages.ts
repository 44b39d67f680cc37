// The languages entry descriptions can be written in.

export interface LanguageOption {
  /** Language code stored in the setting `ai_language`. */
  value: string;
  /** Shown in the settings view. */
  label: string;
  /** Language name used in the prompt; empty for "auto". */
  prompt: string;
}

export const AI_LANGUAGES: readonly LanguageOption[] = [
  { value: "auto", label: "Auto — match my system language", prompt: "" },
  { value: "en", label: "English", prompt: "English" },
  { value: "nb", label: "Norsk (bokmål)", prompt: "Norwegian (bokmål)" },
  { value: "nn", label: "Norsk (nynorsk)", prompt: "Norwegian (nynorsk)" },
  { value: "sv", label: "Svenska", prompt: "Swedish" },
  { value: "da", label: "Dansk", prompt: "Danish" },
  { value: "fi", label: "Suomi", prompt: "Finnish" },
  { value: "de", label: "Deutsch", prompt: "German" },
  { value: "nl", label: "Nederlands", prompt: "Dutch" },
  { value: "fr", label: "Français", prompt: "French" },
  { value: "es", label: "Español", prompt: "Spanish" },
  { value: "it", label: "Italiano", prompt: "Italian" },
  { value: "pt", label: "Português", prompt: "Portuguese" },
];

function interfaceLocale(): string {
  return typeof navigator !== "undefined" && navigator.language ? navigator.language : "en";
}

/**
 * The language code for a setting value. Anything but "auto" is returned as it is;
 * "auto" reads the interface's locale tag (Norwegian tags map to "nb" or "nn", a tag
 * whose first two letters are no known code gives "en").
 */
export function resolveLanguage(value: string, locale: string = interfaceLocale()): string {
  if (value !== "auto") return value;
  const tag = (locale || "en").toLowerCase();
  if (tag.startsWith("nn")) return "nn";
  if (tag.startsWith("no") || tag.startsWith("nb")) return "nb";
  const code = tag.slice(0, 2);
  return AI_LANGUAGES.some((l) => l.value === code) ? code : "en";
}
