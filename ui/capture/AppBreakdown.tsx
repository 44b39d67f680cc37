import { useMemo, useState } from "react";
import type { Block } from "./blocks";
import { awaySeconds } from "./blocks";
import { APP_MIN_SECS, APP_TITLES_SHOWN, appUsage, type AppUsageRow } from "./appUsage";
import { formatDuration } from "../kit/format";
import { ChevronRightIcon } from "../kit/icons";
import { AppIcon } from "./AppIcon";
import { usePlatformText, type PlatformTextKey } from "../kit/platformText";

export interface AppBreakdownProps {
  blocks: Block[];
}

function rowSubtitle(row: AppUsageRow, text: (key: PlatformTextKey) => string): string {
  if (row.personal) return text("personalStaysLocal");
  const n = row.titles.length;
  if (n === 0) return "no window titles";
  return `${n} ${n === 1 ? "context" : "contexts"}`;
}

/** The day's blocks summed per application, each row opening onto its window titles. */
export function AppBreakdown({ blocks }: AppBreakdownProps) {
  const rows = useMemo(() => appUsage(blocks), [blocks]);
  const away = useMemo(() => awaySeconds(blocks), [blocks]);
  const [openApp, setOpenApp] = useState<string | null>(null);

  if (rows.length === 0) {
    return <p className="px-4 py-6 text-center text-ink-3">Nothing captured yet.</p>;
  }
  return (
    <div className="px-3 pb-3">
      {rows.map((row, i) => (
        <UsageRow
          key={row.app}
          row={row}
          first={i === 0}
          open={openApp === row.app}
          onToggle={() => setOpenApp((current) => (current === row.app ? null : row.app))}
        />
      ))}
      {away >= APP_MIN_SECS && (
        <div className="flex items-center gap-2.5 border-t border-line px-2 py-2 opacity-50" data-testid="away-row">
          <span className="hatch size-[22px] shrink-0 rounded-md border border-line" aria-hidden="true" />
          <span className="flex-1 font-semibold">Away</span>
          <span className="figure text-ink-2">{formatDuration(away)}</span>
        </div>
      )}
    </div>
  );
}

interface UsageRowProps {
  row: AppUsageRow;
  first: boolean;
  open: boolean;
  onToggle: () => void;
}

function UsageRow({ row, first, open, onToggle }: UsageRowProps) {
  const text = usePlatformText();
  const hasTitles = row.titles.length > 0;
  const hidden = row.titles.length - APP_TITLES_SHOWN;
  return (
    <div className={first ? "" : "border-t border-line"} style={row.personal ? { opacity: 0.55 } : undefined}>
      <button
        type="button"
        aria-expanded={open}
        onClick={onToggle}
        className="flex w-full items-center gap-2.5 rounded-md px-2 py-2 text-left hover:bg-white/5"
      >
        <AppIcon app={row.app} size={22} />
        <span className="min-w-0 flex-1">
          <span className="block truncate font-semibold">{row.app}</span>
          <span className="block truncate text-[11.5px] text-ink-3">{rowSubtitle(row, text)}</span>
        </span>
        <span className="figure text-ink-2">{formatDuration(row.seconds)}</span>
        {hasTitles && (
          <ChevronRightIcon size={12} className={`text-ink-3 transition-transform ${open ? "rotate-90" : ""}`} />
        )}
      </button>
      {open && hasTitles && (
        <ul className="pb-2 pl-[42px] pr-2 text-[12px]">
          {row.titles.slice(0, APP_TITLES_SHOWN).map((t) => (
            <li key={t.title} className="flex gap-2 py-0.5">
              <span className="min-w-0 flex-1 truncate text-ink-2">{t.title}</span>
              <span className="figure text-ink-3">{formatDuration(t.seconds)}</span>
            </li>
          ))}
          {hidden > 0 && <li className="py-0.5 text-ink-3">{`+${hidden} more`}</li>}
        </ul>
      )}
    </div>
  );
}
