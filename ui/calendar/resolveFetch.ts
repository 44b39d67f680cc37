import { backend } from "../kit/ipcBackend";

// The shell's fetch is loaded with its first request, like the drafts' client.
const shellFetch: typeof fetch = async (input, init) => (await import("../api/http")).fetch(input, init);

/**
 * Inside the shell, requests leave through its HTTP client and its URL allow-list;
 * in a plain browser, the page's own fetch.
 */
export function resolveFetch(): typeof fetch {
  return backend.live ? shellFetch : (input, init) => globalThis.fetch(input, init);
}
