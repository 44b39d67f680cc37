// What the user is told when drafting fails: the service's own words where it gave
// any, not the language-model library's wrappers ("Failed after 3 attempts…", the
// gateway's set-up advice for developers). Reads error objects only; imports nothing.

/** The `error.message` of a service's JSON error body, both services' form. */
export function bodyMessage(body: unknown): string | undefined {
  if (typeof body !== "string") return undefined;
  try {
    const parsed: unknown = JSON.parse(body);
    const inner = (parsed as { error?: { message?: unknown } } | null)?.error?.message;
    return typeof inner === "string" && inner.trim() !== "" ? inner : undefined;
  } catch {
    return undefined;
  }
}

const field = (value: unknown, key: string): unknown =>
  typeof value === "object" && value !== null && key in value ? (value as Record<string, unknown>)[key] : undefined;

/**
 * The text to show for `error`: the message in the response body of the failed call
 * (after retries, the last attempt's), found through the error's causes; else the
 * last attempt's own message; else the error's message or the text itself.
 */
export function serviceMessage(error: unknown): string {
  const last = field(error, "lastError") ?? error;
  const seen = new Set<unknown>();
  for (let e: unknown = last; e !== undefined && e !== null && !seen.has(e); e = field(e, "cause")) {
    seen.add(e);
    const text = bodyMessage(field(e, "responseBody"));
    if (text !== undefined) return text;
  }
  return last instanceof Error ? last.message : String(last);
}
