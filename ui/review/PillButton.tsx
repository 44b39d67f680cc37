import type { ReactNode } from "react";

const TONES = {
  plain: "border border-line-strong bg-card-2 text-ink",
  billable: "bg-billable-soft text-billable",
} as const;

export interface PillButtonProps {
  icon: ReactNode;
  label: string;
  tone?: keyof typeof TONES;
  /** Extra layout classes (margins, shrinking). */
  className?: string;
  onClick: () => void;
}

/** The day view's small round action button: an icon, then its label. */
export function PillButton({ icon, label, tone = "plain", className = "", onClick }: PillButtonProps) {
  return (
    <button
      type="button"
      className={`btn-pop flex items-center gap-1 rounded-full px-3 py-1 text-[12px] font-medium ${TONES[tone]} ${className}`}
      onClick={onClick}
    >
      {icon}
      {label}
    </button>
  );
}
