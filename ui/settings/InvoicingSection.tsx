import { Dropdown, type DropdownOption } from "./Dropdown";
import { NumberSettingField } from "./NumberSettingField";
import type { NumberSettingRule } from "./numberSetting";
import { CURRENCY_OPTIONS, INVOICE_LANGUAGE_OPTIONS } from "./options";
import { MONO_INPUT, SettingsCard, SettingsField, SettingsSection, TEXT_INPUT } from "../kit/settingsParts";
import type { SectionProps } from "./sectionProps";

type Field =
  | { label: string; key: string; kind: "text" | "mono" | "area" }
  | ({ label: string; key: string; kind: "number"; step?: number } & NumberSettingRule)
  | { label: string; key: string; kind: "dropdown"; options: readonly DropdownOption[] };

const CARDS: Field[][][] = [
  [
    [
      { label: "Business name", key: "biz_name", kind: "text" },
      { label: "Org. number", key: "biz_orgnr", kind: "mono" },
    ],
    [{ label: "Address", key: "biz_address", kind: "area" }],
    [
      { label: "Email", key: "biz_email", kind: "text" },
      { label: "Bank account", key: "biz_bank_account", kind: "mono" },
    ],
  ],
  [
    [
      { label: "Default rate", key: "biz_default_rate", kind: "number", min: 0, step: 50 },
      { label: "VAT %", key: "biz_vat_rate", kind: "number", min: 0, max: 100 },
      { label: "Currency", key: "biz_currency", kind: "dropdown", options: CURRENCY_OPTIONS },
      { label: "Due days", key: "biz_payment_days", kind: "number", min: 0, whole: true },
    ],
    [
      { label: "Invoice language", key: "biz_invoice_language", kind: "dropdown", options: INVOICE_LANGUAGE_OPTIONS },
      { label: "Next invoice number", key: "invoice_next_number", kind: "number", min: 1, whole: true },
    ],
  ],
];

const COLUMNS: Record<number, string> = { 1: "grid-cols-1", 2: "grid-cols-2", 4: "grid-cols-4" };

/**
 * Every text field stores the input's raw text; a number field stores the number its
 * rule reads, within its bounds (whole days and invoice numbers rounded).
 */
export function InvoicingSection({ value, onChange }: SectionProps) {
  const control = (f: Field, id: string) => {
    const common = { id, value: value(f.key) };
    const write = (v: string) => void onChange(f.key, v);
    switch (f.kind) {
      case "dropdown":
        return <Dropdown id={id} ariaLabel={f.label} value={common.value} options={f.options} onChange={write} />;
      case "area":
        return <textarea {...common} rows={2} className={`${TEXT_INPUT} resize-y`} onChange={(e) => write(e.target.value)} />;
      case "number":
        return <NumberSettingField {...common} min={f.min} max={f.max} step={f.step} whole={f.whole} decimals={!f.whole} className={`${MONO_INPUT} text-right`} onChange={write} />;
      default:
        return <input {...common} type="text" className={f.kind === "mono" ? MONO_INPUT : TEXT_INPUT} onChange={(e) => write(e.target.value)} />;
    }
  };
  return (
    <SettingsSection title="Invoicing" hint="These details appear on every invoice you create in the Invoices tab.">
      {CARDS.map((rows, c) => (
        <SettingsCard key={c}>
          {rows.map((row, r) => (
            <div key={r} className={`grid gap-4 ${COLUMNS[row.length]}`}>
              {row.map((f) => (
                <SettingsField key={f.key} label={f.label}>
                  {(id) => control(f, id)}
                </SettingsField>
              ))}
            </div>
          ))}
        </SettingsCard>
      ))}
    </SettingsSection>
  );
}
