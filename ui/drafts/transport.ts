// How the language-model requests leave the interface: inside the desktop shell
// through its HTTP component (held to the URL allow-list, streamed chunk by chunk),
// in the browser preview through the page's own fetch (the SDK's default).
import type { Transport } from "./aiDrafts";

/** The transport for the page; the shell's HTTP module is loaded on first use. */
export async function resolveTransport(live: boolean): Promise<Transport> {
  if (!live) return {};
  const http = await import("../api/http");
  return { fetch: http.fetch };
}
