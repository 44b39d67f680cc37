import { fetch as shellFetch } from "../api/http";
import { backend } from "../shell/backend";

/**
 * Inside the shell, requests leave through its HTTP client and its URL allow-list;
 * in a plain browser, the page's own fetch.
 */
export function resolveFetch(): typeof fetch {
  return backend.live ? shellFetch : (input, init) => globalThis.fetch(input, init);
}
