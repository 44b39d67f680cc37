// The editor's form controls: labelled fields, the colour swatches, the billing switch.
import type { ReactNode } from "react";
import { NumberField } from "../kit/NumberField";
import { PROJECT_COLORS } from "./colors";

export const INPUT_CLASS =
  "w-full rounded-lg border border-line bg-card-2 px-3 py-2 text-[13.5px] text-ink placeholder:text-ink-3";

interface FieldProps {
  label: string;
  note?: string;
  help?: string;
  htmlFor?: string;
  children: ReactNode;
}

export function Field({ label, note, help, htmlFor, children }: FieldProps) {
  const caption = (
    <>
      {label}
      {note && <span className="font-normal text-ink-3"> {note}</span>}
    </>
  );
  return (
    <div className="flex flex-col gap-1.5">
      {htmlFor ? (
        <label htmlFor={htmlFor} className="text-[12.5px] font-semibold text-ink-2">
          {caption}
        </label>
      ) : (
        <span className="text-[12.5px] font-semibold text-ink-2">{caption}</span>
      )}
      {children}
      {help && <p className="text-[11.5px] leading-snug text-ink-3">{help}</p>}
    </div>
  );
}

export function ColorPicker({ value, onChange }: { value: string; onChange: (color: string) => void }) {
  return (
    <div role="radiogroup" aria-label="Project color" className="flex gap-2.5">
      {PROJECT_COLORS.map((color) => {
        const chosen = color === value;
        return (
          <button
            key={color}
            type="button"
            role="radio"
            aria-checked={chosen}
            aria-label={`Color ${color}`}
            onClick={() => onChange(color)}
            className={`btn-pop size-6 rounded-full ${chosen ? "ring-2 ring-ink ring-offset-2 ring-offset-paper" : ""}`}
            style={{ background: color }}
          />
        );
      })}
    </div>
  );
}

const BILLING_CHOICES = [
  { billable: true, label: "Billable", dot: "#30d158" },
  { billable: false, label: "Internal", dot: "#8f939b" },
] as const;

export function BillingSwitch({ billable, onChange }: { billable: boolean; onChange: (billable: boolean) => void }) {
  return (
    <div className="inline-flex w-fit rounded-lg bg-card-2 p-0.5">
      {BILLING_CHOICES.map((choice) => (
        <button
          key={choice.label}
          type="button"
          aria-pressed={billable === choice.billable}
          onClick={() => onChange(choice.billable)}
          className={`flex items-center gap-1.5 rounded-md px-3 py-1 text-[12.5px] ${
            billable === choice.billable ? "bg-card text-ink" : "text-ink-3 hover:text-ink-2"
          }`}
        >
          <span className="size-1.5 rounded-full" style={{ background: choice.dot }} />
          {choice.label}
        </button>
      ))}
    </div>
  );
}

interface NumberInputProps {
  id: string;
  step: number;
  value: number;
  /** The number the field's text makes. */
  read: (text: string) => number;
  onChange: (value: number) => void;
}

export function NumberInput({ id, step, value, read, onChange }: NumberInputProps) {
  return <NumberField id={id} min={0} step={step} className={`${INPUT_CLASS} figure`} value={value} read={read} onChange={onChange} />;
}
