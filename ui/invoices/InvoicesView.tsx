import { useCallback, useEffect, useRef, useState } from "react";
import { backend as defaultBackend } from "../kit/ipcBackend";
import type { Backend } from "../store/backend";
import { ListHeader } from "../kit/ListHeader";
import { DRAG_REGION } from "../kit/dragRegion";
import type { InvoicesViewProps } from "../kit/viewProps";
import type { Invoice, InvoiceStatus } from "../store/types";
import { InvoiceEditor } from "./InvoiceEditor";
import { InvoiceRow } from "./InvoiceRow";
import { invoiceSummary, isOverdue } from "./invoiceStatus";
import { errorText } from "./notifyOnError";
import { saveInvoicePdf } from "./savePdf";
import { settingOrDefault } from "./settingNumber";
import { EmptyInvoicesArt, SummaryTile } from "./SummaryTile";
import { formatMoney } from "./totals";
import { useToday } from "./useToday";

/** The highest stored number, or none with no invoices. */
const highestNumber = (invoices: readonly Invoice[]): number | null =>
  invoices.reduce<number | null>((high, i) => (high === null || i.number > high ? i.number : high), null);

/** Which invoice the editor shows: none (closed), a new one, or a stored one. */
type Editing = { kind: "closed" } | { kind: "new" } | { kind: "edit"; invoice: Invoice };

/** Every stored invoice with the summary figures; opens the editor over itself. */
export function InvoicesView({
  projects,
  settings,
  onSettingsStored,
  notify,
  backend = defaultBackend,
}: InvoicesViewProps & { backend?: Backend }) {
  const [invoices, setInvoices] = useState<Invoice[]>([]);
  const [editing, setEditing] = useState<Editing>({ kind: "closed" });
  const today = useToday();
  const [pdfBusy, setPdfBusy] = useState<number | null>(null);
  const pdfBusyRef = useRef(false); // one PDF at a time, even for clicks before the next render

  // A failing list is not reported: what was shown stays.
  const reload = useCallback(() => backend.listInvoices().then(setInvoices, () => {}), [backend]);
  useEffect(() => {
    void reload();
  }, [reload]);

  const savePdf = async (invoice: Invoice) => {
    if (invoice.id == null || pdfBusyRef.current) return;
    pdfBusyRef.current = true;
    setPdfBusy(invoice.id);
    try {
      const { path } = await saveInvoicePdf(backend, invoice, settings);
      if (path !== null) notify(`Invoice ${invoice.number} saved.`, "info");
    } catch (e) {
      notify(`PDF failed: ${errorText(e)}`, "error");
    } finally {
      pdfBusyRef.current = false;
      setPdfBusy(null);
    }
  };

  const setStatus = async (invoice: Invoice, status: InvoiceStatus) => {
    if (invoice.id == null || status === invoice.status) return;
    try {
      await backend.setInvoiceStatus(invoice.id, status);
    } catch {
      return; // the chip keeps the old status
    }
    await reload();
  };

  const summary = invoiceSummary(invoices, today);
  const tileCurrency = settingOrDefault(settings, "biz_currency") || "NOK";
  const hasBusiness = settingOrDefault(settings, "biz_name").trim() !== "";

  return (
    <div className="flex h-full flex-col">
      <header {...DRAG_REGION} className="app-header flex h-[54px] shrink-0 items-center justify-center border-b border-line">
        <h1 className="text-[14px] font-semibold">Invoices</h1>
      </header>
      <div className="min-h-0 flex-1 overflow-y-scroll">
        <div className="mx-auto flex max-w-[672px] flex-col gap-4 px-6 py-6">
          <div className="flex rounded-2xl border border-line bg-card">
            <SummaryTile
              label="Outstanding"
              value={formatMoney(summary.outstanding, tileCurrency)}
              sub={summary.overdueCount > 0 ? `${summary.overdueCount} overdue` : `${summary.sentCount} sent`}
              subTone={summary.overdueCount > 0 ? "text-vermilion" : undefined}
            />
            <SummaryTile
              label="Paid"
              value={formatMoney(summary.paid, tileCurrency)}
              sub={`${summary.paidCount} ${summary.paidCount === 1 ? "invoice" : "invoices"}`}
              divider
            />
            <SummaryTile label="Drafts" value={String(summary.drafts)} sub="not sent yet" divider />
          </div>
          <ListHeader
            label="All invoices"
            count={invoices.length}
            newLabel="New invoice"
            onNew={() => setEditing({ kind: "new" })}
          />
          {!hasBusiness && (
            <p role="note" className="rounded-xl border border-line bg-card-2 px-4 py-3 text-[12.5px] text-ink-2">
              Add your business details in <strong className="text-ink">Settings → Invoicing</strong> first — name, org
              number, bank account and rates end up on the invoice.
            </p>
          )}
          {invoices.length === 0 ? (
            <div className="fade-up flex flex-col items-center gap-3 rounded-2xl border border-dashed border-line px-8 py-14 text-center">
              <EmptyInvoicesArt />
              <h2 className="text-[15px] font-semibold">No invoices yet</h2>
              <p className="max-w-sm text-[12.5px] leading-relaxed text-ink-3">
                Approve a few entries in Today, then create your first invoice — Pelmor gathers the approved hours per client
                and turns them into a clean PDF.
              </p>
            </div>
          ) : (
            <div className="divide-y divide-line rounded-2xl border border-line bg-card">
              {invoices.map((invoice) => (
                <InvoiceRow
                  key={invoice.id ?? invoice.number}
                  invoice={invoice}
                  overdue={isOverdue(invoice, today)}
                  pdfBusy={pdfBusy !== null && pdfBusy === invoice.id}
                  onOpen={() => setEditing({ kind: "edit", invoice })}
                  onSavePdf={() => void savePdf(invoice)}
                  onStatus={(status) => void setStatus(invoice, status)}
                />
              ))}
            </div>
          )}
        </div>
      </div>
      {editing.kind !== "closed" && (
        <InvoiceEditor
          invoice={editing.kind === "edit" ? editing.invoice : null}
          projects={projects}
          settings={settings}
          onSettingsStored={onSettingsStored}
          notify={notify}
          backend={backend}
          onClose={() => setEditing({ kind: "closed" })}
          onCreated={reload}
          highestNumber={highestNumber(invoices)}
        />
      )}
    </div>
  );
}
