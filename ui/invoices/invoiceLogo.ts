import { APP_ICON_URL } from "../assets/appIcon";

/** The product icon from the page's own assets as PNG bytes; null on any failure. */
export async function fetchLogo(url: string = APP_ICON_URL): Promise<Uint8Array | null> {
  try {
    const response = await fetch(url);
    if (!response.ok) return null;
    return new Uint8Array(await response.arrayBuffer());
  } catch {
    return null;
  }
}
