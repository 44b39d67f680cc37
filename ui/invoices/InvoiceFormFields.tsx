import { INPUT_CLASS } from "../projects/ProjectFields";
import { todayKey } from "../kit/format";
import { SpinnerIcon } from "../kit/icons";
import type { Project } from "../store/types";
import { clientChoices, lastMonth, monthStart, type InvoiceForm, type LineMode } from "./editorModel";
import { FIELD } from "./InvoiceLineRows";
import type { CollectState } from "./useCollectHours";

export interface Period {
  start: string;
  end: string;
}

export interface InvoiceFormFieldsProps {
  editing: boolean;
  form: InvoiceForm;
  onForm: (patch: Partial<InvoiceForm>) => void;
  projects: Project[];
  period: Period;
  onPeriod: (period: Period) => void;
  mode: LineMode;
  onMode: (mode: LineMode) => void;
  collect: CollectState;
}

const LABEL = "text-[12.5px] font-semibold text-ink-2";
const SMALL_BUTTON = "btn-pop rounded-md border border-line px-2 py-0.5 text-[11.5px] text-ink-2 hover:text-ink";
const DATE_CLASS = `${FIELD} figure w-40`;

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

/** The notes under "Lines" in create mode: what was collected and what was left out. */
export function collectNotes(collect: CollectState, lineCount: number, mode: LineMode, client: string): string[] {
  const notes: string[] = [];
  const n = collect.entries.length;
  if (n > 0) {
    const how = mode === "entry" ? " — one line per entry, AI write-ups included" : " — summed per project";
    notes.push(`from ${n} approved ${plural(n, "entry", "entries")}${how}`);
  }
  const b = collect.alreadyBilled;
  if (b > 0) {
    notes.push(
      `${b} ${plural(b, "entry", "entries")} in this period ${plural(b, "was", "were")} already invoiced or exported and ${plural(b, "is", "are")} not included.`,
    );
  }
  if (lineCount === 0) {
    notes.push(
      `No approved billable hours for ${client === "" ? "this client" : client} in the period. Add a line manually, or approve entries in Today first.`,
    );
  }
  return notes;
}

/** Client, address, dates or period, and the heading of the lines. */
export function InvoiceFormFields(props: InvoiceFormFieldsProps) {
  const { editing, form, onForm, projects, period, onPeriod, mode, onMode, collect } = props;
  const choices = clientChoices(projects);
  // The chosen client stays chosen even when the projects change under it.
  const options = choices.includes(form.client) || form.client === "" ? choices : [form.client, ...choices];
  return (
    <>
      {/* The fields keep a form's width; the lines below take the editor's. */}
      <div className="flex max-w-[576px] flex-col gap-5">
        <div className="flex flex-col gap-1.5">
          <label htmlFor="invoice-client" className={LABEL}>
            Client
          </label>
          {!editing && choices.length > 0 ? (
            <select id="invoice-client" className={INPUT_CLASS} value={form.client} onChange={(e) => onForm({ client: e.target.value })}>
              {options.map((c) => (
                <option key={c} value={c}>
                  {c}
                </option>
              ))}
            </select>
          ) : (
            <input
              id="invoice-client"
              className={INPUT_CLASS}
              placeholder="Client name"
              value={form.client}
              onChange={(e) => onForm({ client: e.target.value })}
            />
          )}
        </div>
        <div className="flex flex-col gap-1.5">
          <label htmlFor="invoice-bill-to" className={LABEL}>
            Billing address <span className="font-normal text-ink-3">(under the client name)</span>
          </label>
          <textarea
            id="invoice-bill-to"
            rows={2}
            className={`${INPUT_CLASS} resize-y`}
            placeholder={"Street 1\n0123 Oslo"}
            value={form.billTo}
            onChange={(e) => onForm({ billTo: e.target.value })}
          />
        </div>
        {editing ? (
          <div className="flex flex-col gap-1.5">
            <span className={LABEL}>Dates</span>
            <div className="flex items-center gap-2">
              <input type="date" aria-label="Issue date" className={DATE_CLASS} value={form.issueDate} onChange={(e) => onForm({ issueDate: e.target.value })} />
              <span className="text-ink-3">–</span>
              <input type="date" aria-label="Due date" className={DATE_CLASS} value={form.dueDate} onChange={(e) => onForm({ dueDate: e.target.value })} />
            </div>
            <p className="text-[11.5px] text-ink-3">issue date – due date</p>
          </div>
        ) : (
          <div className="flex flex-col gap-1.5">
            <div className="flex items-center gap-2">
              <span className={LABEL}>Period</span>
              <button type="button" className={`${SMALL_BUTTON} ml-auto`} onClick={() => onPeriod(lastMonth())}>
                Last month
              </button>
              <button type="button" className={SMALL_BUTTON} onClick={() => onPeriod({ start: monthStart(), end: todayKey() })}>
                This month
              </button>
            </div>
            <div className="flex items-center gap-2">
              <input type="date" aria-label="Period start" className={DATE_CLASS} value={period.start} onChange={(e) => onPeriod({ ...period, start: e.target.value })} />
              <span className="text-ink-3">–</span>
              <input type="date" aria-label="Period end" className={DATE_CLASS} value={period.end} onChange={(e) => onPeriod({ ...period, end: e.target.value })} />
            </div>
          </div>
        )}
      </div>
      <div className="flex flex-col gap-1.5">
        <div className="flex h-7 items-center gap-2">
          <span className="ledger-label">Lines</span>
          {!editing &&
            (collect.collecting ? (
              <span className="flex items-center gap-1 text-[12px] text-ink-3">
                <SpinnerIcon size={12} /> collecting hours…
              </span>
            ) : (
              <LineModeSwitch mode={mode} onMode={onMode} />
            ))}
        </div>
        {!editing &&
          !collect.collecting &&
          collectNotes(collect, form.lines.length, mode, form.client).map((note) => (
            <p key={note} className="text-[12px] leading-snug text-ink-3">
              {note}
            </p>
          ))}
      </div>
    </>
  );
}

const MODES: { mode: LineMode; label: string }[] = [
  { mode: "entry", label: "Detailed" },
  { mode: "project", label: "Per project" },
];

function LineModeSwitch({ mode, onMode }: { mode: LineMode; onMode: (mode: LineMode) => void }) {
  return (
    <div className="inline-flex rounded-lg bg-card-2 p-0.5">
      {MODES.map((m) => (
        <button
          key={m.mode}
          type="button"
          aria-pressed={mode === m.mode}
          onClick={() => onMode(m.mode)}
          className={`rounded-md px-2.5 py-0.5 text-[12px] ${mode === m.mode ? "bg-card text-ink" : "text-ink-3 hover:text-ink-2"}`}
        >
          {m.label}
        </button>
      ))}
    </div>
  );
}
