import { DRAG_REGION } from "../kit/dragRegion";
import { dayLabel, formatDuration, formatHours, shiftDateKey, todayKey } from "../kit/format";
import { ChevronLeftIcon, ChevronRightIcon, SparkleIcon, SpinnerIcon } from "../kit/icons";

export interface DayHeaderProps {
  date: string;
  /** Today's date key, from the root's clock. */
  today: string;
  onDateChange: (date: string) => void;
  trackedSeconds: number;
  billableMinutes: number;
  analyzing: boolean;
  /** Another day's run is busy: Analyze waits for it, keeping its label. */
  busy: boolean;
  hasSuggestions: boolean;
  onAnalyze: () => void;
}

const navButton = "btn-pop flex h-7 w-7 items-center justify-center rounded-full text-ink-2 hover:bg-white/[0.06] hover:text-ink disabled:opacity-30";

/** Day navigation, the day's two figures and the Analyze button; the header drags the window. */
export function DayHeader({ date, today, onDateChange, trackedSeconds, billableMinutes, analyzing, busy, hasSuggestions, onAnalyze }: DayHeaderProps) {
  const isToday = date === today;
  return (
    // Three parts: the outer two share the room left over, so the arrows sit centred
    // while there is room and move aside (never over the figures) when there is not.
    // The title keeps one width, so the arrows never move with the label's length.
    <header {...DRAG_REGION} className="app-header flex h-[54px] shrink-0 items-center gap-3 border-b border-line px-4">
      <div className="flex min-w-0 flex-1 basis-0">
        {!isToday && (
          <button
            type="button"
            className="btn-pop shrink-0 rounded-full border border-line-strong bg-card-2 px-3 py-1 text-[12px] font-medium text-ink"
            onClick={() => onDateChange(todayKey())}
          >
            Back to today
          </button>
        )}
      </div>
      <div className="flex shrink-0 items-center gap-2">
        <button type="button" aria-label="Previous day" className={navButton} onClick={() => onDateChange(shiftDateKey(date, -1))}>
          <ChevronLeftIcon />
        </button>
        <h1 className="w-[220px] truncate text-center text-[14px] font-semibold text-ink">{dayLabel(date, today)}</h1>
        <button type="button" aria-label="Next day" className={navButton} disabled={isToday} onClick={() => onDateChange(shiftDateKey(date, 1))}>
          <ChevronRightIcon />
        </button>
      </div>
      <div className="flex min-w-max flex-1 basis-0 items-center justify-end gap-5">
        <Figure caption="Tracked" value={formatDuration(trackedSeconds)} />
        <Figure caption="Billable" value={`${formatHours(billableMinutes)}h`} className="text-billable" />
        {/* One width for its three labels (the widest, "Reading your day…", fits), so
            nothing in the header moves when a run starts or ends under a still pointer. */}
        <button
          type="button"
          disabled={analyzing || busy || trackedSeconds === 0}
          className="btn-pop btn-glow flex min-w-[188px] items-center justify-center gap-1.5 rounded-full bg-accent px-3.5 py-1.5 text-[12.5px] font-medium text-white disabled:opacity-40"
          onClick={onAnalyze}
        >
          {analyzing ? <SpinnerIcon size={13} /> : <SparkleIcon size={13} />}
          {analyzing ? "Reading your day…" : hasSuggestions ? "Re-analyze day" : "Analyze day"}
        </button>
      </div>
    </header>
  );
}

function Figure({ caption, value, className = "text-ink" }: { caption: string; value: string; className?: string }) {
  return (
    <div className="text-right leading-tight">
      <div className="ledger-label">{caption}</div>
      <div className={`figure text-[14px] font-semibold ${className}`}>{value}</div>
    </div>
  );
}
