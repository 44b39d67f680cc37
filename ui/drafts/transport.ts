// How the language-model requests leave the interface: inside the desktop shell
// through its HTTP component (held to the URL allow-list, streamed chunk by chunk),
// in the browser preview through the page's own fetch (the SDK's default).
import { buildValues } from "../calendar/buildValues";
import type { Transport } from "./aiDrafts";

/**
 * The transport for the page; the shell's HTTP module is loaded on first use. A test
 * build of the shell names a stand-in for the services, which then takes their
 * base addresses.
 */
export async function resolveTransport(live: boolean): Promise<Transport> {
  if (!live) return {};
  const http = await import("../api/http");
  const origin = buildValues().modelOrigin;
  if (!origin) return { fetch: http.fetch };
  return { fetch: http.fetch, endpoints: { gateway: `${origin}/v4/ai`, anthropic: `${origin}/v1` } };
}
