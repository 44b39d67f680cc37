import { useRef } from "react";
import { ModalFrame } from "../kit/ModalFrame";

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
  return (
    <ModalFrame label="Confirm" role="alertdialog" widthClass="max-w-sm" cardClass="p-5" layerClass="z-[100]" onClose={onCancel} initialFocus={cancelRef}>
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
    </ModalFrame>
  );
}
