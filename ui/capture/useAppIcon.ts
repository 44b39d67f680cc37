import { useEffect, useState } from "react";
import { backend } from "../shell/backend";
import { cachedAppIcon } from "./appIconCache";

/**
 * The application's icon as a "data:image/png;base64," URL, or null while it loads,
 * when there is none, or without a name. One request per name per page.
 */
export function useAppIcon(app: string | null | undefined): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    setUrl(null);
    if (!app) return;
    let current = true;
    void cachedAppIcon(app, (name) => backend.appIcon(name)).then((icon) => {
      if (current && icon) setUrl(`data:image/png;base64,${icon}`);
    });
    return () => {
      current = false;
    };
  }, [app]);
  return url;
}
