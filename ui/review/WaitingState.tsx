import { useEffect, useState } from "react";
import type { Block } from "../capture/blocks";
import { AppIcon } from "../capture/AppIcon";
import { formatClock, formatMinutes } from "../kit/format";
import { SparkleIcon } from "../kit/icons";
import { usePageVisible } from "../kit/pageVisibility";
import { READY_MINUTES, waitingSummary } from "./waiting";

export interface WaitingStateProps {
  blocks: Block[];
  hasApiKey: boolean;
}

const REDRAW_MS = 30_000;

/** The entries panel before the day has entries: what is being captured and how far along. */
export function WaitingState({ blocks, hasApiKey }: WaitingStateProps) {
  const [, setTick] = useState(0);
  const visible = usePageVisible();
  // Hidden, nobody sees the clock move; shown again, it redraws at once.
  useEffect(() => {
    if (!visible) return;
    setTick((t) => t + 1);
    const timer = window.setInterval(() => setTick((t) => t + 1), REDRAW_MS);
    return () => window.clearInterval(timer);
  }, [visible]);

  const { last, capturing, capturedMinutes, ready, progress } = waitingSummary(blocks, Math.floor(Date.now() / 1000));
  const captured = formatMinutes(capturedMinutes);
  const heading = capturing ? "Capturing your day" : last ? "Day captured" : "Waiting for activity";
  const line = capturing
    ? `Now · ${last?.app} — ${captured} tracked so far`
    : last
      ? `Last seen ${last.app} at ${formatClock(last.end_ts)} · ${captured} tracked`
      : "Just start working — Pelmor notices by itself.";

  return (
    <div className="fade-up mx-auto flex max-w-md flex-col items-center px-6 py-16 text-center">
      <div className="relative flex h-16 w-16 items-center justify-center">
        {capturing && (
          <>
            <span aria-hidden="true" className="pulse-ring absolute inset-0 rounded-full border border-billable" />
            <span aria-hidden="true" className="pulse-ring absolute inset-0 rounded-full border border-billable" />
          </>
        )}
        <div className="breathe flex h-16 w-16 items-center justify-center rounded-full border border-line bg-card">
          {last ? <AppIcon app={last.app} size={30} /> : <span aria-hidden="true" className="rec-dot h-2.5 w-2.5 rounded-full bg-vermilion" />}
        </div>
        {capturing && <span aria-hidden="true" className="absolute right-1 top-1 h-2.5 w-2.5 rounded-full bg-billable" />}
      </div>
      <h2 className="mt-5 text-[17px] font-semibold text-ink">{heading}</h2>
      <p className="mt-1 text-[12.5px] text-ink-2">{line}</p>
      {ready ? (
        <p className="mt-5 flex items-center gap-1.5 text-[12.5px] font-medium text-accent">
          <SparkleIcon size={13} />
          Ready — hit Analyze day and get your entries
        </p>
      ) : (
        <div className="mt-5 w-full max-w-[260px]">
          <div className="h-1 overflow-hidden rounded-full bg-line-strong">
            <div data-testid="capture-progress" className="h-full rounded-full bg-accent" style={{ width: `${progress}%` }} />
          </div>
          <p className="figure mt-2 text-[11.5px] text-ink-3">
            {capturedMinutes}m captured · analysis gets sharp after ~{READY_MINUTES}m
          </p>
        </div>
      )}
      {!hasApiKey && (
        <p className="mt-6 rounded-lg border border-line bg-card px-3 py-2 text-[12px] text-ink-2">
          No Claude API key set — drafting falls back to keyword rules. Add a key in Settings for real AI write-ups.
        </p>
      )}
    </div>
  );
}
