import { useEffect, useState } from "react";
import { backend } from "../kit/ipcBackend";
import { cachedAppIcon } from "./appIconCache";

/**
 * The application's icon as a "data:image/png;base64," URL, or null while it loads,
 * when there is none, or without a name. One request per name per page.
 */
export function useAppIcon(app: string | null | undefined): string | null {
  // The URL is kept with the name it belongs to, so a new name never shows the old
  // name's icon, not even for the one render before the effect runs.
  const [icon, setIcon] = useState<{ app: string; url: string } | null>(null);
  useEffect(() => {
    if (!app) return;
    let current = true;
    void cachedAppIcon(app, (name) => backend.appIcon(name)).then((base64) => {
      if (current && base64) setIcon({ app, url: `data:image/png;base64,${base64}` });
    });
    return () => {
      current = false;
    };
  }, [app]);
  return icon !== null && app && icon.app === app ? icon.url : null;
}
