// How the language-model requests leave the interface: in the browser preview the
// page's own fetch (the SDK's default); inside the shell, set by `shellTransport`.
import type { Transport } from "./aiDrafts";

/** The transport for the current page. */
export async function resolveTransport(live: boolean): Promise<Transport> {
  void live;
  return {};
}
