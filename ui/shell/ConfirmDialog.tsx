import { useEffect, useRef } from "react";

export interface ConfirmDialogProps {
  message: string;
  confirmLabel: string;
  onCancel: () => void;
  onConfirm: () => void;
}

/**
 * The modal yes/no question of destructive actions. It never closes itself: the
 * caller removes it in its handlers. "Cancel" takes the focus, so Return cancels.
 */
export function ConfirmDialog({ message, confirmLabel, onCancel, onConfirm }: ConfirmDialogProps) {
  const cancelRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    cancelRef.current?.focus();
  }, []);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onCancel();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onCancel]);

  return (
    <div
      className="fixed inset-0 z-[100] flex items-center justify-center bg-black/60 p-6"
      // A press that starts on the backdrop itself cancels; a drag out of the card does not.
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onCancel();
      }}
    >
      <div
        role="alertdialog"
        aria-modal="true"
        aria-label="Confirm"
        className="fade-up w-full max-w-sm rounded-2xl border border-line bg-card p-5 shadow-2xl"
      >
        <p className="text-[13.5px] leading-relaxed text-ink">{message}</p>
        <div className="mt-5 flex justify-end gap-2">
          <button
            ref={cancelRef}
            type="button"
            className="btn-pop rounded-full border border-line-strong bg-card-2 px-4 py-1.5 text-[13px] font-medium text-ink"
            onClick={onCancel}
          >
            Cancel
          </button>
          <button
            type="button"
            className="btn-pop btn-glow rounded-full bg-accent px-4 py-1.5 text-[13px] font-medium text-white"
            onClick={onConfirm}
          >
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
