import { CheckIcon, DownloadIcon, FolderIcon } from "../kit/icons";
import { usePlatformText } from "../kit/platformText";

export interface InvoiceCreatedProps {
  number: number;
  path: string | null;
  live: boolean;
  onReveal: () => void;
  onOpen: () => void;
  onSavePdf: () => void;
  onDone: () => void;
}

const SECONDARY =
  "btn-pop flex items-center gap-1.5 rounded-full border border-line-strong bg-card-2 px-4 py-1.5 text-[13px] font-medium text-ink";

/** What the editor shows once the invoice is stored. */
export function InvoiceCreated({ number, path, live, onReveal, onOpen, onSavePdf, onDone }: InvoiceCreatedProps) {
  const text = usePlatformText();
  return (
    <div className="fade-up mx-auto flex max-w-md flex-col items-center gap-3 px-6 py-16 text-center">
      <div className="flex size-14 items-center justify-center rounded-full bg-billable-soft text-billable">
        <CheckIcon size={26} />
      </div>
      <h2 className="text-[17px] font-semibold">Invoice #{number} created</h2>
      <p className="text-[13px] text-ink-2">
        {path === null
          ? "The invoice is saved — the PDF hasn't been written to disk yet."
          : live
            ? "The PDF is saved and ready to send to your client."
            : "The PDF was downloaded."}
      </p>
      {path !== null && live && (
        <p className="figure w-full truncate text-[11px] text-ink-3" title={path}>
          {path}
        </p>
      )}
      <div className="mt-2 flex flex-wrap justify-center gap-2">
        {path !== null && live && (
          <>
            <button type="button" className={SECONDARY} onClick={onReveal}>
              <FolderIcon size={13} />
              {text("showInFolder")}
            </button>
            <button type="button" className={SECONDARY} onClick={onOpen}>
              Open PDF
            </button>
          </>
        )}
        {path === null && (
          <button type="button" className={SECONDARY} onClick={onSavePdf}>
            <DownloadIcon size={13} />
            Save PDF
          </button>
        )}
        <button
          type="button"
          className="btn-pop btn-glow rounded-full bg-accent px-4 py-1.5 text-[13px] font-medium text-white"
          onClick={onDone}
        >
          Done
        </button>
      </div>
    </div>
  );
}
