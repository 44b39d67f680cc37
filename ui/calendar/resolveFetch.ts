import { backend } from "../kit/ipcBackend";

/**
 * Inside the shell, requests leave through its HTTP client and its URL allow-list,
 * which ends a body past `maxBytes`; in a plain browser, the page's own fetch (the
 * readers of boundedBody hold it to the bound). The shell's fetch is loaded with
 * its first request, like the drafts' client.
 */
export function resolveFetch(maxBytes: number): typeof fetch {
  if (!backend.live) return (input, init) => globalThis.fetch(input, init);
  return async (input, init) => (await import("../api/http")).fetch(input, { ...init, maxBytes });
}
