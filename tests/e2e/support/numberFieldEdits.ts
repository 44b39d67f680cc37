// The edits every number field is put through, in Chromium and in the real window,
// and what each field shows after them. A driver gives the ways one engine edits.
import { expect } from "vitest";

export type FieldView = "project" | "entry row" | "entry details" | "invoice" | "settings";

export interface NumberFieldCase {
  name: string;
  view: FieldView;
  label: string;
  /** Shown once the edit ends after "-5" typed over the selection, "2,5" typed, "1e3" typed. */
  minus: string;
  comma: string;
  exponent: string;
}

export const NUMBER_FIELD_CASES: NumberFieldCase[] = [
  { name: "project hourly rate", view: "project", label: "Hourly rate", minus: "0", comma: "2.5", exponent: "1000" },
  { name: "project minimum billing", view: "project", label: "Minimum billing (minutes)", minus: "0", comma: "3", exponent: "1000" },
  { name: "entry row minutes", view: "entry row", label: "Minutes", minus: "1", comma: "3", exponent: "1000" },
  { name: "entry details minutes", view: "entry details", label: "Minutes", minus: "0", comma: "3", exponent: "1000" },
  { name: "invoice line hours", view: "invoice", label: "Hours", minus: "0", comma: "2.5", exponent: "1000" },
  { name: "invoice line rate", view: "invoice", label: "Hourly rate", minus: "0", comma: "2.5", exponent: "1000" },
  { name: "default rate setting", view: "settings", label: "Default rate", minus: "0", comma: "2.5", exponent: "1000" },
  { name: "VAT setting", view: "settings", label: "VAT %", minus: "0", comma: "2.5", exponent: "100" },
  { name: "due days setting", view: "settings", label: "Due days", minus: "0", comma: "3", exponent: "1000" },
  { name: "next invoice number setting", view: "settings", label: "Next invoice number", minus: "1", comma: "3", exponent: "1000" },
];

/** One engine's ways of editing the field at hand. */
export interface FieldDriver {
  value(): Promise<string>;
  /** Selects the whole text, then types the keys. */
  typeOverAll(keys: string): Promise<void>;
  /** Empties the field, then types the keys. */
  retype(keys: string): Promise<void>;
  /** Moves the caret one place left of the end, then types the keys. */
  typeBeforeLast(keys: string): Promise<void>;
  /** Pastes the text over the whole text. */
  paste(text: string): Promise<void>;
  /** Drags the text in from outside the field and drops it at the field's end. */
  drop?(text: string): Promise<void>;
  /** Ends the edit (the focus leaves). */
  commit(): Promise<void>;
}

/** Puts the field through every edit; the text it ends with is "125" where no bound holds it. */
export async function runNumberEdits(field: FieldDriver, c: NumberFieldCase): Promise<void> {
  const shows = async (text: string, step: string) => expect(await field.value(), step).toBe(text);
  await field.typeOverAll("-5");
  await shows("-5", "a minus typed over the selection");
  await field.commit();
  await shows(c.minus, "the rule's reading of -5");

  await field.retype("2,5");
  await shows("2.5", "a typed comma as the point");
  await field.commit();
  await shows(c.comma, "the rule's reading of 2.5");

  await field.typeOverAll("1e3");
  await shows("1e3", "an exponent typed");
  await field.commit();
  await shows(c.exponent, "the rule's reading of 1e3");

  await field.retype("12");
  await field.typeBeforeLast("x-");
  await shows("12", "a letter and a minus in the middle stay out");

  await field.paste("1,234");
  await shows("12", "a paste with a comma is refused whole");
  await field.paste("7.5");
  await shows("7.5", "a paste of a number is taken");

  await field.retype("12");
  if (!field.drop) return field.retype("125");
  await field.drop("ab");
  await shows("12", "dropped letters are refused whole");
  await field.drop("5");
  await shows("125", "dropped digits are taken where they fall");
}
