import { useEffect, useState } from "react";
import type { Backend } from "../store/backend";
import { SettingsRow } from "../kit/settingsParts";
import { Switch } from "./Switch";

const LABEL = "Start Pelmor at login";

/** Launch at login, read from and written to the registration itself; failures show no text. */
export function LoginItemRow({ backend }: { backend: Backend }) {
  const [enabled, setEnabled] = useState<boolean | null>(null);
  useEffect(() => {
    let live = true;
    backend.autostartEnabled().then(
      (on) => live && setEnabled(on),
      () => live && setEnabled(false),
    );
    return () => {
      live = false;
    };
  }, [backend]);
  const toggle = (next: boolean) => {
    setEnabled(next);
    backend.setAutostart(next).catch(() => setEnabled(!next));
  };
  return (
    <SettingsRow label={LABEL}>
      <Switch label={LABEL} checked={enabled ?? false} disabled={enabled === null} onChange={toggle} />
    </SettingsRow>
  );
}
