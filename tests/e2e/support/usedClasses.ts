// The utility classes the interface's components name in their source: every
// whitespace-separated token of a string or template-literal piece that reads as a
// utility (an optional chain of variants, then a known utility root).
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

// Roots that are whole utilities by themselves; every other root needs a value ("text-ink").
const BARE = [
  "absolute", "block", "border", "fixed", "flex", "grid", "grow", "hidden", "inline", "inline-block", "inline-flex",
  "outline", "relative", "resize", "ring", "rounded", "shadow", "shrink", "sr-only", "sticky", "transition", "truncate",
  "underline", "uppercase",
];
const VALUED = [
  "animate", "aspect", "bg", "border", "bottom", "cursor", "divide", "duration", "fill", "flex", "font", "gap", "grid",
  "grow", "h", "inset", "items", "justify", "leading", "left", "line-clamp", "m", "max-h", "max-w", "mb", "min-h", "min-w",
  "ml", "mr", "mt", "mx", "my", "object", "opacity", "outline", "overflow", "p", "pb", "pl", "pointer-events", "pr", "pt",
  "px", "py", "right", "ring", "rotate", "rounded", "scale", "select", "self", "shadow", "shrink", "size", "space", "stroke",
  "text", "top", "tracking", "transition", "translate", "w", "whitespace", "z",
];
const VARIANTS = "(?:[a-z0-9/\\[\\]&_-]+:)*!?-?";
const UTILITY = new RegExp(`^${VARIANTS}(?:(?:${BARE.join("|")})|(?:${VALUED.join("|")})-\\S+)$`);
const PIECES = /"([^"\\\n]*)"|`([^`]*)`/g;

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return sources(path);
    return /\.tsx?$/.test(e.name) && !/\.test\.tsx?$|testFixtures/.test(e.name) ? [path] : [];
  });
}

/** Sorted, without repeats. Template-literal substitutions are left out. */
export function usedUtilityClasses(uiDir: string): string[] {
  const found = new Set<string>();
  for (const file of sources(uiDir)) {
    for (const m of readFileSync(file, "utf8").matchAll(PIECES)) {
      const text = (m[1] ?? m[2] ?? "").replace(/\$\{[^}]*\}/g, " ");
      for (const token of text.split(/\s+/)) if (UTILITY.test(token)) found.add(token);
    }
  }
  return [...found].sort();
}
