import { useMemo, useRef, useState } from "react";
import { backend } from "../kit/ipcBackend";
import { CloseIcon, CopyIcon } from "../kit/icons";
import { ModalFrame } from "../kit/ModalFrame";
import type { Entry } from "../store/types";
import { isSettled } from "./entryLook";
import { copyExport } from "./exportCopy";
import { EXPORT_FORMATS, formatExport, type ExportFormatKey } from "./exportFormat";
import { IconButton } from "./IconButton";

export interface ExportDialogProps {
  /** The day's entries without the dismissed ones, in stored order. */
  entries: Entry[];
  onClose: () => void;
  onCopied: (label: string) => void;
}

/**
 * The day's entries as CSV, Markdown or plain text, copied to the clipboard. Copying
 * marks the copied approved entries exported; a failure leaves the dialog open, silently.
 */
export function ExportDialog({ entries, onClose, onCopied }: ExportDialogProps) {
  const hasSettled = entries.some(isSettled);
  const [format, setFormat] = useState<ExportFormatKey>("csv");
  const [approvedOnly, setApprovedOnly] = useState(hasSettled);
  const closeRef = useRef<HTMLButtonElement>(null);

  const selected = useMemo(() => (approvedOnly ? entries.filter(isSettled) : entries), [approvedOnly, entries]);
  const text = useMemo(() => formatExport(selected, format), [selected, format]);

  // One copy at a time: a double click must not copy, mark and report twice.
  const [copying, setCopying] = useState(false);
  const copy = async () => {
    setCopying(true);
    const done = await copyExport(backend, text, selected, format, onCopied);
    setCopying(false);
    if (done) onClose();
  };

  return (
    <ModalFrame label="Export entries" widthClass="max-w-xl" onClose={onClose} initialFocus={closeRef}>
      <header className="flex items-center border-b border-line px-5 py-3.5">
        <h2 className="flex-1 text-[14px] font-semibold text-ink">Export entries</h2>
        <IconButton label="Close" className="rounded-md p-1.5 text-ink-3 hover:text-ink" onClick={onClose} buttonRef={closeRef}>
          <CloseIcon />
        </IconButton>
      </header>
      <div className="px-5 py-4">
        <div className="mb-3 flex items-center gap-3">
          <div role="tablist" aria-label="Format" className="flex rounded-lg bg-card-2 p-0.5">
            {EXPORT_FORMATS.map((f) => (
              <button
                key={f.key}
                type="button"
                role="tab"
                aria-selected={f.key === format}
                className={`rounded-md px-3 py-1 text-[12px] font-medium ${f.key === format ? "bg-white/[0.14] text-ink" : "text-ink-3 hover:text-ink-2"}`}
                onClick={() => setFormat(f.key)}
              >
                {f.label}
              </button>
            ))}
          </div>
          {hasSettled && (
            <label className="ml-auto flex items-center gap-1.5 text-[12px] text-ink-2">
              <input type="checkbox" checked={approvedOnly} onChange={(e) => setApprovedOnly(e.target.checked)} />
              Approved only
            </label>
          )}
        </div>
        {text === "" ? (
          <p className="flex h-64 items-center justify-center rounded-lg border border-line bg-paper px-3 text-[12.5px] text-ink-3">No entries selected.</p>
        ) : (
          <pre data-testid="export-preview" className="h-64 overflow-auto whitespace-pre rounded-lg border border-line bg-paper px-3 py-2.5 font-mono text-[11.5px] text-ink-2">
            {text}
          </pre>
        )}
      </div>
      <footer className="flex items-center border-t border-line px-5 py-3">
        <span className="figure flex-1 text-[12px] text-ink-3">
          {selected.length} {selected.length === 1 ? "entry" : "entries"}
        </span>
        <button
          type="button"
          disabled={selected.length === 0 || copying}
          className="btn-pop btn-glow flex items-center gap-1.5 rounded-full bg-accent px-3.5 py-1.5 text-[12.5px] font-medium text-white disabled:opacity-40"
          onClick={() => void copy()}
        >
          <CopyIcon size={13} />
          Copy to clipboard
        </button>
      </footer>
    </ModalFrame>
  );
}
