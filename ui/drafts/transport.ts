// How the language-model requests leave the interface: inside the desktop shell
// through its HTTP component (held to the URL allow-list, streamed chunk by chunk),
// in the browser preview through the page's own fetch (the SDK's default).
import { buildValues } from "../kit/buildValues";
import type { Transport } from "./aiDrafts";

/**
 * The most an answer may bring. 16,000 output tokens streamed one per event, with
 * each event's JSON around it, come to a few MiB; this is several times that.
 */
export const MODEL_ANSWER_LIMIT = 16 * 1024 * 1024;

/**
 * The transport for the page; the shell's HTTP module is loaded on first use. A test
 * build of the shell names a stand-in for the services, which then takes their
 * base addresses.
 */
export async function resolveTransport(live: boolean): Promise<Transport> {
  if (!live) return {};
  const http = await import("../api/http");
  const fetch: Transport["fetch"] = (input, init) => http.fetch(input, { ...init, maxBytes: MODEL_ANSWER_LIMIT });
  const origin = buildValues().modelOrigin;
  if (!origin) return { fetch };
  return { fetch, endpoints: { gateway: `${origin}/v4/ai`, anthropic: `${origin}/v1` } };
}
