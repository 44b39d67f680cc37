import type { ToastMessage, ToastTone } from "../kit/viewProps";

export const TOAST_TONE_CLASSES: Record<ToastTone, string> = {
  info: "border-line-strong bg-card-2 text-ink",
  warn: "border-vermilion/40 bg-card-2 text-vermilion",
  error: "border-vermilion/40 bg-card-2 text-vermilion",
};

/** The one status message at the bottom centre; its timing belongs to notify. */
export function Toast({ toast }: { toast: ToastMessage | null }) {
  if (!toast) return null;
  return (
    <div
      role="status"
      className={`fade-up fixed bottom-5 left-1/2 z-50 w-max max-w-md -translate-x-1/2 whitespace-pre-wrap break-words rounded-xl border px-4 py-2.5 text-[13px] font-medium shadow-2xl ${TOAST_TONE_CLASSES[toast.tone]}`}
    >
      {toast.text}
    </div>
  );
}
