import { APP_ICON_URL } from "../assets/appIcon";

/** Fetched logos by URL; the product has one, and the asset never changes while the page runs. */
const fetched = new Map<string, Uint8Array>();
const KEPT = 4;

/** The product icon from the page's own assets as PNG bytes; null on any failure (which is tried again next time). */
export async function fetchLogo(url: string = APP_ICON_URL): Promise<Uint8Array | null> {
  const known = fetched.get(url);
  if (known) return known;
  try {
    const response = await fetch(url);
    if (!response.ok) return null;
    const bytes = new Uint8Array(await response.arrayBuffer());
    if (fetched.size >= KEPT) fetched.delete(fetched.keys().next().value!);
    fetched.set(url, bytes);
    return bytes;
  } catch {
    return null;
  }
}
