import { CloseIcon, PlusIcon } from "../kit/icons";
import { NumberField } from "../kit/NumberField";
import { INPUT_CLASS } from "../projects/ProjectFields";
import { lineAmount, type InvoiceLine } from "./lines";
import { formatMoney, invoiceTotals } from "./totals";

/** The form's field look without its full width, for fields that size themselves. */
export const FIELD = INPUT_CLASS.replace("w-full ", "");

/** A typed hours or rate figure: empty, not a number or negative reads as 0. */
export function typedFigure(text: string): number {
  const n = Number(text);
  return text.trim() === "" || !Number.isFinite(n) ? 0 : Math.max(0, n);
}

/** The line with one field changed and its amount recomputed. */
export function editLine(line: InvoiceLine, change: Partial<Pick<InvoiceLine, "description" | "hours" | "rate">>): InvoiceLine {
  const next = { ...line, ...change };
  return { ...next, amount: lineAmount(next.hours, next.rate) };
}

export interface InvoiceLineRowsProps {
  lines: InvoiceLine[];
  currency: string;
  onChange: (lines: InvoiceLine[]) => void;
  onAdd: () => void;
}

export function InvoiceLineRows({ lines, currency, onChange, onAdd }: InvoiceLineRowsProps) {
  const change = (i: number, patch: Parameters<typeof editLine>[1]) =>
    onChange(lines.map((l, j) => (j === i ? editLine(l, patch) : l)));
  return (
    <div className="flex flex-col gap-2">
      {lines.map((line, i) => (
        <div key={i} className="group flex items-center gap-2">
          <input
            className={`${FIELD} min-w-0 flex-1`}
            placeholder="Description"
            aria-label="Line description"
            value={line.description}
            onChange={(e) => change(i, { description: e.target.value })}
          />
          <NumberField
            step={0.25}
            min={0}
            aria-label="Hours"
            className={`${FIELD} figure w-20 shrink-0 text-right`}
            value={line.hours}
            read={typedFigure}
            onChange={(hours) => change(i, { hours })}
          />
          <span className="shrink-0 text-[12px] text-ink-3">h ×</span>
          {/* A rate is a decimal number: the step of 50 only guides the stepper. */}
          <NumberField
            step={50}
            min={0}
            aria-label="Hourly rate"
            className={`${FIELD} figure w-24 shrink-0 text-right`}
            value={line.rate}
            read={typedFigure}
            onChange={(rate) => change(i, { rate })}
          />
          <span className="figure w-28 shrink-0 text-right text-[13px]">{formatMoney(line.amount, currency)}</span>
          {/* Always laid out, only shown on hover, so nothing moves under the pointer. */}
          <button
            type="button"
            aria-label="Remove line"
            title="Remove line"
            onClick={() => onChange(lines.filter((_, j) => j !== i))}
            className="btn-pop flex size-6 shrink-0 items-center justify-center rounded-md text-ink-3 opacity-0 hover:text-vermilion focus:opacity-100 group-hover:opacity-100"
          >
            <CloseIcon size={12} />
          </button>
        </div>
      ))}
      <button
        type="button"
        onClick={onAdd}
        className="btn-pop flex w-fit items-center gap-1.5 rounded-md px-2 py-1 text-[12.5px] text-ink-2 hover:text-ink"
      >
        <PlusIcon size={12} />
        Add line
      </button>
    </div>
  );
}

export interface InvoiceTotalsBlockProps {
  lines: InvoiceLine[];
  vatRate: number;
  currency: string;
  /** The payment days text, shown in create mode only. */
  dueIn?: string;
}

export function InvoiceTotalsBlock({ lines, vatRate, currency, dueIn }: InvoiceTotalsBlockProps) {
  const totals = invoiceTotals(lines, vatRate);
  const row = (label: string, amount: number, strong = false) => (
    <div className={`flex justify-between gap-6 ${strong ? "text-[14px] font-semibold text-ink" : "text-ink-2"}`}>
      <span>{label}</span>
      <span className="figure">{formatMoney(amount, currency)}</span>
    </div>
  );
  return (
    <div className="ml-auto flex w-64 flex-col gap-1 border-t border-line pt-3 text-[12.5px]">
      {row("Subtotal", totals.subtotal)}
      {row(`VAT ${vatRate}%`, totals.vat)}
      {row("Total", totals.total, true)}
      {dueIn !== undefined && <p className="text-right text-[11px] text-ink-3">due in {dueIn} days</p>}
    </div>
  );
}
