// Texts that say what this build leaves out, beside the platform-text table:
// a feature a build was made without is named as off, and no control offers it.
const TEXTS = {
  updatesOff: "Updates are off in this build.",
} as const;

export type BuildTextKey = keyof typeof TEXTS;

export function buildText(key: BuildTextKey): string {
  return TEXTS[key];
}
