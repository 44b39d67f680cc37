import { useEffect, useState } from "react";
import type { Updates } from "../updates/updateState";

/** The application's version once known; null until then (and when it cannot be read). */
export function useAppVersion(updates: Updates): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    updates.appVersion().then(
      (v) => live && setVersion(v),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [updates]);
  return version;
}
