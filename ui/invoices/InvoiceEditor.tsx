import { useRef, useState } from "react";
import { backend as defaultBackend } from "../kit/ipcBackend";
import type { Backend } from "../store/backend";
import { todayKey } from "../kit/format";
import { CheckIcon, DownloadIcon, SpinnerIcon, TrashIcon } from "../kit/icons";
import { usePlatformText } from "../kit/platformText";
import { useModalLayer } from "../kit/ModalFrame";
import { DRAG_REGION } from "../kit/dragRegion";
import type { Notify } from "../kit/viewProps";
import { WindowLayer } from "../kit/WindowLayer";
import type { Invoice, Project, SettingsMap } from "../store/types";
import { createInvoice, type CreatedInvoice } from "./createInvoice";
import { fixedValues, formComplete, initialForm, invoiceRecord, monthStart, type InvoiceForm, type LineMode } from "./editorModel";
import { InvoiceCreated } from "./InvoiceCreated";
import { InvoiceFormFields } from "./InvoiceFormFields";
import { InvoiceLineRows, InvoiceTotalsBlock } from "./InvoiceLineRows";
import { InvoiceStatusMenu } from "./InvoiceStatusMenu";
import { isOverdue } from "./invoiceStatus";
import { defaultRate, lineAmount } from "./lines";
import { errorText, notifyOnError } from "./notifyOnError";
import { saveInvoicePdf } from "./savePdf";
import { settingOrDefault } from "./settingNumber";
import { useCollectHours } from "./useCollectHours";
import { useToday } from "./useToday";

export interface InvoiceEditorProps {
  /** The invoice to edit; none creates a new one. */
  invoice: Invoice | null;
  projects: Project[];
  settings: SettingsMap;
  onSettingsStored: () => Promise<void>;
  notify: Notify;
  onClose: () => void;
  /** The list's reload, awaited after a create, save or delete. */
  onCreated: () => Promise<void>;
  /** The highest number of the stored invoices (none when there are none): a new one goes past it. */
  highestNumber?: number | null;
  backend?: Backend;
}

const MAIN_BUTTON =
  "btn-pop btn-glow flex items-center gap-1.5 rounded-full bg-accent px-3.5 py-1.5 text-[13px] font-medium text-white disabled:pointer-events-none disabled:opacity-40";

/** The full-window editor that creates an invoice from approved hours, or changes a stored one. */
export function InvoiceEditor(props: InvoiceEditorProps) {
  return (
    <WindowLayer>
      <EditorLayer {...props} />
    </WindowLayer>
  );
}

function EditorLayer(props: InvoiceEditorProps) {
  const { invoice, projects, settings, onSettingsStored, notify, onClose, onCreated, highestNumber = null, backend = defaultBackend } = props;
  const editing = invoice !== null;
  const [form, setForm] = useState<InvoiceForm>(() => initialForm(invoice, projects, settings, todayKey()));
  const [period, setPeriod] = useState(() => ({ start: monthStart(), end: todayKey() }));
  const [mode, setMode] = useState<LineMode>("entry");
  const [saving, setSaving] = useState(false);
  const [pdfBusy, setPdfBusy] = useState(false);
  const [armed, setArmed] = useState(false);
  const [created, setCreated] = useState<CreatedInvoice | null>(null);
  const [collectRound, setCollectRound] = useState(0);

  const today = useToday();
  const revealFailed = usePlatformText()("showInFolderFailed");
  const fixed = fixedValues(invoice, settings, highestNumber);
  const record = invoiceRecord(invoice?.id, fixed, form);
  const set = (patch: Partial<InvoiceForm>) => setForm((f) => ({ ...f, ...patch }));
  const collect = useCollectHours(
    { enabled: !editing && created === null, client: form.client, start: period.start, end: period.end, mode, round: collectRound },
    backend,
    projects,
    settings,
    (lines) => set({ lines }),
    notify,
  );

  // A modal layer: Escape closes it unless saving, and only when nothing in front (the status menu) is open.
  const region = useRef<HTMLDivElement>(null);
  useModalLayer(region, () => {
    if (!saving) onClose();
  });

  const canSave = !saving && !collect.collecting && formComplete(form);

  const create = async () => {
    setSaving(true);
    const collectAgain = () => setCollectRound((n) => n + 1);
    const done = await createInvoice({ backend, onSettingsStored, notify, collectAgain }, record, form.lines, collect.entries, settings);
    if (done) {
      setCreated(done);
      await onCreated();
    }
    setSaving(false);
  };

  const saveChanges = async () => {
    setSaving(true);
    try {
      await backend.updateInvoice(record);
      notify(`Invoice ${record.number} updated.`, "info");
      await onCreated();
      onClose();
    } catch (e) {
      notify(`Save failed: ${errorText(e)}`, "error");
    } finally {
      setSaving(false);
    }
  };

  const savePdf = async () => {
    setPdfBusy(true);
    try {
      const { path } = await saveInvoicePdf(backend, record, settings);
      if (path !== null) notify(`Invoice ${record.number} saved.`, "info");
    } catch (e) {
      notify(`PDF failed: ${errorText(e)}`, "error");
    } finally {
      setPdfBusy(false);
    }
  };

  const deleteInvoice = async () => {
    if (!armed) return setArmed(true);
    if (invoice?.id == null) return;
    try {
      await backend.deleteInvoice(invoice.id);
      notify(`Invoice ${invoice.number} deleted.`, "info");
      await onCreated();
      onClose();
    } catch (e) {
      notify(`Delete failed: ${errorText(e)}`, "error");
    }
  };

  const saveCreatedPdf = async (done: CreatedInvoice) => {
    try {
      const saved = await saveInvoicePdf(backend, done.record, settings, done.base64);
      if (saved.path !== null) setCreated({ ...done, ...saved });
    } catch (e) {
      notify(`PDF failed: ${errorText(e)}`, "error");
    }
  };

  const title = editing ? "Edit invoice" : "New invoice";
  return (
    <div ref={region} className="fade-up fixed inset-0 z-[60] flex flex-col bg-paper" role="dialog" aria-modal="true" aria-label={title}>
      <header {...DRAG_REGION} className="app-header relative flex h-[54px] shrink-0 items-center gap-2 border-b border-line px-4">
        {created === null && (
          <button type="button" className="btn-pop relative rounded-md px-2 py-1 text-ink-2 hover:text-ink" onClick={onClose}>
            Cancel
          </button>
        )}
        <h1 className="pointer-events-none absolute inset-x-0 text-center text-[14px] font-semibold">
          {title} <span className="figure font-normal text-ink-3">· #{created?.record.number ?? fixed.number}</span>
        </h1>
        {created === null && (
          <div className="relative ml-auto flex items-center gap-2">
            {editing && (
              <>
                <InvoiceStatusMenu
                  status={form.status}
                  overdue={isOverdue({ status: form.status, due_date: form.dueDate }, today)}
                  onChange={(status) => set({ status })}
                />
                <button
                  type="button"
                  disabled={pdfBusy || saving}
                  onClick={() => void savePdf()}
                  className="btn-pop flex items-center gap-1.5 rounded-full border border-line-strong bg-card-2 px-3.5 py-1.5 text-[13px] font-medium text-ink disabled:opacity-40"
                >
                  {pdfBusy ? <SpinnerIcon size={13} /> : <DownloadIcon size={13} />}
                  Save PDF
                </button>
              </>
            )}
            <button type="button" disabled={!canSave} onClick={() => void (editing ? saveChanges() : create())} className={MAIN_BUTTON}>
              {saving ? <SpinnerIcon size={13} /> : <CheckIcon size={13} />}
              {editing ? "Save changes" : "Create & save PDF"}
            </button>
          </div>
        )}
      </header>

      <div className="min-h-0 flex-1 overflow-y-scroll">
        {created !== null ? (
          <InvoiceCreated
            number={created.record.number}
            path={created.path}
            live={backend.live}
            onReveal={() => void notifyOnError(() => backend.revealPath(created.path!), revealFailed, notify)}
            onOpen={() => void notifyOnError(() => backend.openPath(created.path!), "Could not open PDF", notify)}
            onSavePdf={() => void saveCreatedPdf(created)}
            onDone={onClose}
          />
        ) : (
          <div className="mx-auto flex max-w-[960px] flex-col gap-5 px-6 py-8">
            <InvoiceFormFields
              editing={editing}
              form={form}
              onForm={set}
              projects={projects}
              period={period}
              onPeriod={setPeriod}
              mode={mode}
              onMode={setMode}
              collect={collect}
            />
            <InvoiceLineRows
              lines={form.lines}
              currency={fixed.currency}
              onChange={(lines) => set({ lines })}
              onAdd={() => {
                const rate = defaultRate(settings);
                set({ lines: [...form.lines, { description: "", hours: 1, rate, amount: lineAmount(1, rate) }] });
              }}
            />
            <InvoiceTotalsBlock
              lines={form.lines}
              vatRate={fixed.vatRate}
              currency={fixed.currency}
              dueIn={editing ? undefined : settingOrDefault(settings, "biz_payment_days")}
            />
            {editing && (
              <button
                type="button"
                onClick={() => void deleteInvoice()}
                onBlur={() => setArmed(false)}
                className={`btn-pop flex w-fit items-center gap-1.5 rounded-md px-2 py-1 text-[12.5px] ${armed ? "text-vermilion" : "text-ink-3 hover:text-ink-2"}`}
              >
                <TrashIcon size={13} />
                {armed ? "Delete invoice?" : "Delete invoice"}
              </button>
            )}
          </div>
        )}
      </div>
    </div>
  );
}
