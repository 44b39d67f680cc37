import { formatMinutes } from "../kit/format";
import { ChevronRightIcon, TrashIcon, UndoIcon } from "../kit/icons";
import type { Entry } from "../store/types";
import { IconButton } from "./IconButton";

export interface DismissedSectionProps {
  entries: Entry[];
  open: boolean;
  onToggle: () => void;
  onRestore: (entry: Entry) => void;
  onDelete: (entry: Entry) => void;
}

/** The dismissed entries under the card: a toggle, and when open one dimmed line each. */
export function DismissedSection({ entries, open, onToggle, onRestore, onDelete }: DismissedSectionProps) {
  return (
    <div className="mt-4">
      <button
        type="button"
        aria-expanded={open}
        className="flex items-center gap-1 text-[10.5px] font-semibold uppercase tracking-wide text-ink-3 hover:text-ink-2"
        onClick={onToggle}
      >
        <ChevronRightIcon size={11} className={`transition-transform ${open ? "rotate-90" : ""}`} />
        Dismissed {entries.length}
      </button>
      {open && (
        // The entrance animation holds opacity at 1, so the dimming sits on an inner box.
        <div className="fade-up mt-2">
          <div className="rounded-xl border border-line bg-card opacity-70">
            {entries.map((entry, i) => (
              <div key={entry.id ?? i} className={`flex items-center gap-3 px-4 py-2 text-[12.5px] ${i > 0 ? "border-t border-line" : ""}`}>
                <span className="figure w-14 shrink-0 text-ink-3 line-through">{formatMinutes(entry.minutes)}</span>
                <span className="min-w-0 flex-1 truncate text-ink-2">
                  <b className="text-ink">{entry.project}</b> — {entry.description}
                </span>
                <IconButton label="Restore as suggestion" className="rounded-md p-1 text-ink-3 hover:text-ink" onClick={() => onRestore(entry)}>
                  <UndoIcon size={13} />
                </IconButton>
                <IconButton label="Delete permanently" className="rounded-md p-1 text-ink-3 hover:text-vermilion" onClick={() => onDelete(entry)}>
                  <TrashIcon size={13} />
                </IconButton>
              </div>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
