import { useEffect, type ReactNode } from "react";

export interface ModalFrameProps {
  /** The dialog's accessible name. */
  label: string;
  /** Card width class, e.g. "max-w-lg". */
  widthClass: string;
  onClose: () => void;
  /** When false, Escape is left to whatever is open above the dialog. */
  escapeCloses?: boolean;
  cardClass?: string;
  children: ReactNode;
}

/**
 * A modal card over a dimmed backdrop. A mouse press that starts on the backdrop itself
 * closes it (a drag out of the card does not), and so does Escape while `escapeCloses`.
 */
export function ModalFrame({ label, widthClass, onClose, escapeCloses = true, cardClass = "", children }: ModalFrameProps) {
  useEffect(() => {
    if (!escapeCloses) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [escapeCloses, onClose]);

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-6"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={label}
        className={`fade-up flex w-full flex-col rounded-2xl border border-line bg-card shadow-2xl ${widthClass} ${cardClass}`}
      >
        {children}
      </div>
    </div>
  );
}
