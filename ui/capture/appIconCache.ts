// One icon request per application name for the page's lifetime. Failures are cached
// too: a name that once failed is not asked for again until the page reloads.

/** Pending or settled icon requests by application name: Base64 PNG text or null. */
export const appIconCache = new Map<string, Promise<string | null>>();

/**
 * The cached request for a name, making it with `fetchIcon` on first use. A rejected
 * request settles as null, so callers never see a rejection.
 */
export function cachedAppIcon(
  app: string,
  fetchIcon: (app: string) => Promise<string | null>,
): Promise<string | null> {
  let request = appIconCache.get(app);
  if (!request) {
    try {
      // The handler is attached at once, so a rejection is never reported as unhandled.
      request = Promise.resolve(fetchIcon(app)).catch(() => null);
    } catch {
      request = Promise.resolve(null);
    }
    appIconCache.set(app, request);
  }
  return request;
}
