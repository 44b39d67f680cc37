import { buildText } from "../kit/buildText";
import type { UpdateState, Updates } from "../updates/updateState";
import { useUpdateState } from "../updates/useUpdateState";
import { useAppVersion } from "./useAppVersion";
import { SettingsRow } from "../kit/settingsParts";

export function updateStatusText(state: UpdateState): string | null {
  switch (state.phase) {
    case "checking":
      return "Checking…";
    case "downloading":
      return `Downloading ${state.version}…${state.progress !== undefined ? ` ${Math.round(state.progress * 100)}%` : ""}`;
    case "upToDate":
      return "You're up to date.";
    case "error":
      return "Couldn't check for updates.";
    case "off":
      return buildText("updatesOff");
    default:
      return null;
  }
}

export function SoftwareUpdateRow({ updates }: { updates: Updates }) {
  const state = useUpdateState(updates);
  const version = useAppVersion(updates);
  const status = updateStatusText(state);
  const ready = state.phase === "ready";
  const off = state.phase === "off";
  const named = `Pelmor ${version ?? "…"}`;
  return (
    <SettingsRow
      label="Software update"
      hint={off ? named : `${named} — updates download in the background; you only ever restart.`}
    >
      {status && <span className="text-[12px] text-ink-3">{status}</span>}
      {!off && (
        <button
          type="button"
          disabled={state.phase === "checking" || state.phase === "downloading"}
          onClick={() => (ready ? void updates.relaunchApp().catch(() => {}) : void updates.checkForUpdates())}
          className="min-w-[132px] rounded-lg border border-line-strong bg-card-2 px-3 py-1.5 text-[12px] font-medium text-ink hover:bg-white/[0.08] disabled:opacity-50"
        >
          {ready ? "Restart to update" : "Check for updates"}
        </button>
      )}
    </SettingsRow>
  );
}
