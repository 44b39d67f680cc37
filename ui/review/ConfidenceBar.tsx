import { confidenceColor, percent } from "./entryLook";

export interface ConfidenceBarProps {
  /** 0 to 1. */
  value: number;
  /** Settled entries show no meter. */
  muted: boolean;
}

export function ConfidenceBar({ value, muted }: ConfidenceBarProps) {
  if (muted) return null;
  return (
    <div
      className="mt-1.5 h-[3px] w-12 overflow-hidden rounded-full bg-line-strong"
      title={`Confidence ${percent(value)}%`}
      data-testid="confidence-bar"
    >
      <div className="h-full rounded-full" style={{ width: `${value * 100}%`, background: confidenceColor(value) }} />
    </div>
  );
}
