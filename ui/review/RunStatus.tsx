import type { ReactNode } from "react";
import { SparkleIcon, StopIcon } from "../kit/icons";
import { PillButton } from "./PillButton";

export interface RunStatusProps {
  /** What the run is doing, after the sparkle. */
  children: ReactNode;
  onStop: () => void;
}

/**
 * The running analysis' status line over its rows, led by Stop. One line for the
 * skeleton and the streamed drafts alike, and Stop before the changing text, so it
 * stays in place as drafts arrive; when the run ends, the list's caption takes its
 * place, never a control. The header's controls never move for it.
 */
export function RunStatus({ children, onStop }: RunStatusProps) {
  return (
    <div className="mb-3 flex h-7 items-center gap-2 text-[13px] text-ink-2">
      <PillButton icon={<StopIcon size={12} />} label="Stop" className="mr-1 shrink-0" onClick={onStop} />
      <SparkleIcon size={14} className="text-accent motion-safe:animate-pulse" />
      {children}
    </div>
  );
}
