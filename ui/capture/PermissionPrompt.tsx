import { useState } from "react";
import { backend } from "../kit/ipcBackend";
import { fixScreenPermission } from "./permissionFix";
import { isMac, usePlatform, usePlatformText } from "../kit/platformText";

export interface ScreenPermissionPromptProps {
  /** True: the settings view's inline notice; false (default): the day view's banner. */
  inline?: boolean;
}

/**
 * Tells the user why window titles are missing. On the Mac it offers to ask for the
 * permission; elsewhere nothing in the program can fix it, so it offers no button.
 */
export function ScreenPermissionPrompt({ inline = false }: ScreenPermissionPromptProps) {
  const text = usePlatformText();
  const fixable = isMac(usePlatform());
  const [busy, setBusy] = useState(false);
  const [closed, setClosed] = useState(false);

  const fix = async () => {
    setBusy(true);
    await fixScreenPermission(
      () => backend.requestScreenPermission(),
      // The shell's opener module loads on first use, like every shell module.
      async (url) => (await import("../api/opener")).openUrl(url),
    );
    setBusy(false);
  };
  const button = fixable && (
    <button
      type="button"
      disabled={busy}
      onClick={() => void fix()}
      className="btn-pop shrink-0 rounded-md bg-vermilion px-2.5 py-1 text-[12px] font-semibold text-white disabled:opacity-60"
    >
      {busy ? "Opening\u2026" : "Fix this"}
    </button>
  );

  if (inline) {
    return (
      <div className="rounded-lg border border-vermilion/40 px-3.5 py-3 text-[12.5px]">
        <p className="text-ink-2">
          <strong className="font-bold text-vermilion">Window titles unavailable.</strong>
          {text("titlesNoticeDetail")}
        </p>
        <div className="mt-2.5 flex items-center gap-3">
          {button}
          <span className="text-[11.5px] text-ink-3">{text("titlesNoticeHint")}</span>
        </div>
      </div>
    );
  }
  if (closed) return null;
  return (
    <div className="flex items-center gap-3 bg-vermilion/10 px-5 py-2 text-[12.5px]">
      <p className="min-w-0 flex-1 text-ink-2">
        <strong className="font-bold text-ink">Only app names are being captured.</strong>
        {text("titlesBannerDetail")}
      </p>
      {button}
      <button
        type="button"
        aria-label="Dismiss for now"
        onClick={() => setClosed(true)}
        className="shrink-0 rounded-md px-1.5 text-[15px] leading-none text-ink-3 hover:text-ink"
      >
        ×
      </button>
    </div>
  );
}
