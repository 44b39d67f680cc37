import { useState } from "react";
import type { Updates } from "./updateState";
import { updates as pageUpdates } from "./updates";
import { useUpdateState } from "./useUpdateState";

/** The strip that offers the restart once an update is installed; dismissing hides this instance only. */
export function UpdateBanner({ updates = pageUpdates }: { updates?: Updates }) {
  const state = useUpdateState(updates);
  const [dismissed, setDismissed] = useState(false);
  const [busy, setBusy] = useState(false);
  if (state.phase !== "ready" || dismissed) return null;
  const restart = () => {
    setBusy(true);
    updates.relaunchApp().then(
      () => setBusy(false),
      () => setBusy(false),
    );
  };
  return (
    <div role="status" className="flex items-center gap-3 border-b border-accent/30 bg-accent/10 px-6 py-2 text-[12.5px] text-ink-2">
      <p className="min-w-0 flex-1">
        <b className="font-semibold text-ink">Pelmor {state.version} is ready.</b> Restart to finish updating — your
        day is saved locally either way.
      </p>
      <button
        type="button"
        disabled={busy}
        onClick={restart}
        className="w-[96px] shrink-0 rounded-full bg-accent py-1 text-center text-[12px] font-medium text-white disabled:opacity-60"
      >
        {busy ? "Restarting…" : "Restart now"}
      </button>
      <button
        type="button"
        aria-label="Dismiss — updates on next launch"
        onClick={() => setDismissed(true)}
        className="shrink-0 rounded px-1.5 text-[15px] leading-none text-ink-3 hover:text-ink"
      >
        ×
      </button>
    </div>
  );
}
