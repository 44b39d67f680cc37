import { DownloadIcon, SpinnerIcon } from "../kit/icons";
import type { Invoice, InvoiceStatus } from "../store/types";
import { InvoiceStatusMenu } from "./InvoiceStatusMenu";
import { formatMoney } from "./totals";

export interface InvoiceRowProps {
  invoice: Invoice;
  overdue: boolean;
  pdfBusy: boolean;
  onOpen: () => void;
  onSavePdf: () => void;
  onStatus: (status: InvoiceStatus) => void;
}

/** One stored invoice; the row opens it, its PDF button and chip keep their own events. */
export function InvoiceRow({ invoice, overdue, pdfBusy, onOpen, onSavePdf, onStatus }: InvoiceRowProps) {
  return (
    <div
      role="button"
      tabIndex={0}
      title="Edit invoice"
      onClick={onOpen}
      onKeyDown={(e) => {
        if (e.key !== "Enter" || e.target !== e.currentTarget) return;
        e.preventDefault(); // the same key must not press the editor's first button
        onOpen();
      }}
      className="flex cursor-default items-center gap-3 px-4 py-3 hover:bg-white/[0.03]"
    >
      <span className="figure w-14 shrink-0 font-semibold text-ink-2">#{invoice.number}</span>
      <div className="min-w-0 flex-1">
        <div className="truncate font-semibold">{invoice.client}</div>
        <div className="text-[11.5px] text-ink-3">
          {invoice.issue_date} · due <span className={overdue ? "font-semibold text-vermilion" : ""}>{invoice.due_date}</span>
        </div>
      </div>
      <span className="figure shrink-0 text-[13px]">{formatMoney(invoice.total, invoice.currency)}</span>
      <button
        type="button"
        title="Save PDF"
        aria-label="Save PDF"
        onClick={(e) => {
          e.stopPropagation();
          onSavePdf();
        }}
        onKeyDown={(e) => e.stopPropagation()}
        className="btn-pop flex size-7 shrink-0 items-center justify-center rounded-full border border-line text-ink-2 hover:text-ink"
      >
        {pdfBusy ? <SpinnerIcon size={13} /> : <DownloadIcon size={13} />}
      </button>
      <InvoiceStatusMenu status={invoice.status} overdue={overdue} onChange={onStatus} />
    </div>
  );
}
