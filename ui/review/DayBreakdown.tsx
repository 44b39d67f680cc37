import type { Block } from "../capture/blocks";
import { formatDuration } from "../kit/format";
import type { Entry } from "../store/types";
import { breakdownParts } from "./dayFigures";

export interface DayBreakdownProps {
  blocks: Block[];
  /** The shown entries (dismissed ones left out). */
  entries: Entry[];
}

/** A thin bar of where the day's minutes went, with its legend; nothing when every part is tiny. */
export function DayBreakdown({ blocks, entries }: DayBreakdownProps) {
  const parts = breakdownParts(blocks, entries);
  if (parts.length === 0) return null;
  const sum = parts.reduce((s, p) => s + p.minutes, 0);
  return (
    <div data-testid="day-breakdown" className="mx-auto w-full max-w-2xl px-5 pb-6">
      <div className="flex h-1.5 gap-px overflow-hidden rounded-full">
        {parts.map((p) => (
          <div
            key={p.label}
            className="h-full"
            style={{ width: `${(p.minutes / sum) * 100}%`, background: p.color }}
            title={`${p.label}: ${formatDuration(p.minutes * 60)}`}
          />
        ))}
      </div>
      <ul className="mt-2 flex flex-wrap gap-x-4 gap-y-1 text-[11.5px] text-ink-2">
        {parts.map((p) => (
          <li key={p.label} className="flex items-center gap-1.5">
            <span aria-hidden="true" className="h-2 w-2 rounded-full" style={{ background: p.color }} />
            {p.label}
            <span className="figure text-ink-3">{formatDuration(p.minutes * 60)}</span>
          </li>
        ))}
      </ul>
    </div>
  );
}
