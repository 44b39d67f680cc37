// Look of an application's icon tile when there is no image: a coloured square with
// the name's first letter. Pure, so the colour rule is testable without rendering.

export const APP_ICON_PALETTE = [
  "#8b96ff",
  "#f58ab8",
  "#e0b458",
  "#8fce9f",
  "#c09af5",
  "#f2977a",
  "#7cc0f0",
] as const;

/** The application name that marks a calendar meeting. */
export const MEETING_APP = "MEETING";
export const MEETING_COLOR = "#c09af5";
export const DEFAULT_ICON_SIZE = 24;

/** Name shown when a tile has no application. */
const NO_APP = "?";

/**
 * Palette colour of a name: the sum of the first UTF-16 code unit of each character
 * (each code point), modulo the palette's length.
 */
export function tileColor(name: string | null | undefined): string {
  const text = name ?? NO_APP;
  let sum = 0;
  for (const ch of text) sum += ch.charCodeAt(0);
  return APP_ICON_PALETTE[sum % APP_ICON_PALETTE.length];
}

/** The first UTF-16 code unit upper-cased; "?" without a name, "·" for an empty one. */
export function tileLetter(name: string | null | undefined): string {
  const text = name ?? NO_APP;
  return text.length === 0 ? "·" : text.charAt(0).toUpperCase();
}

export function tileRadius(size: number): number {
  return Math.max(4, Math.round(size / 4));
}

export function tileFontSize(size: number): number {
  return Math.max(8, Math.round(size * 0.46));
}

export function meetingGlyphSize(size: number): number {
  return Math.round(size * 0.55);
}
