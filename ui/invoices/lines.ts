// Invoice lines: their stored JSON text and the two ways of building them from
// approved entries. Pure logic; a line's amount is rounded to øre where it is made.
import type { Entry, Invoice, Project, SettingsMap } from "../store/types";
import { multiplyMoney } from "./money";
import { settingNumber } from "./settingNumber";

export interface InvoiceLine {
  description: string;
  hours: number;
  rate: number;
  amount: number;
  /** Held by the editor only, so created invoices can mark their entries. */
  entryIds?: number[];
}

/** The stored lines of an invoice; [] for text that is not a JSON array. */
export function parseInvoiceLines(invoice: Pick<Invoice, "lines">): InvoiceLine[] {
  try {
    const parsed: unknown = JSON.parse(invoice.lines);
    return Array.isArray(parsed) ? (parsed as InvoiceLine[]) : [];
  } catch {
    return [];
  }
}

/** The lines text that is stored: four keys per line in a fixed order, no entry ids. */
export function serializeInvoiceLines(lines: readonly InvoiceLine[]): string {
  return JSON.stringify(
    lines.map(({ description, hours, rate, amount }) => ({ description, hours, rate, amount })),
  );
}

/** Math.round rounds halves towards +Infinity; minutes / 60 never falls on a half øre of an hour. */
const cents = (x: number): number => Math.round(x * 100) / 100;

export function hoursFromMinutes(minutes: number): number {
  return cents(minutes / 60);
}

/** Hours × rate in whole øre, halves away from zero on the decimal product. */
export function lineAmount(hours: number, rate: number): number {
  return multiplyMoney(hours, rate);
}

/** The default rate of the settings: empty or non-numeric counts as 0. */
export function defaultRate(settings: SettingsMap): number {
  return settingNumber(settings, "biz_default_rate", 0);
}

function rateOf(name: string, projects: readonly Project[], fallback: number): number {
  const rate = projects.find((p) => p.name === name)?.rate ?? 0;
  return rate === 0 ? fallback : rate;
}

function makeLine(description: string, minutes: number, rate: number): InvoiceLine {
  const hours = hoursFromMinutes(minutes);
  return { description, hours, rate, amount: lineAmount(hours, rate) };
}

type BilledEntry = Pick<Entry, "date" | "minutes" | "project" | "description" | "billable">;

/** "Detailed": one line per billable entry, "DD.MM · text", in entry order. */
export function linesPerEntry(
  entries: readonly BilledEntry[],
  projects: readonly Project[],
  settings: SettingsMap,
): InvoiceLine[] {
  const fallback = defaultRate(settings);
  return entries
    .filter((e) => e.billable)
    .map((e) => {
      const day = `${e.date.slice(8, 10)}.${e.date.slice(5, 7)}`;
      const text = e.description === "" ? e.project : e.description;
      return makeLine(`${day} \u00b7 ${text}`, e.minutes, rateOf(e.project, projects, fallback));
    });
}

/**
 * "Per project": one line per project in order of first appearance; hours are
 * rounded once from the summed minutes, not summed from rounded entry hours.
 */
export function linesPerProject(
  entries: readonly BilledEntry[],
  projects: readonly Project[],
  settings: SettingsMap,
): InvoiceLine[] {
  const fallback = defaultRate(settings);
  const minutes = new Map<string, number>();
  for (const e of entries) {
    if (e.billable) minutes.set(e.project, (minutes.get(e.project) ?? 0) + e.minutes);
  }
  return [...minutes].map(([name, m]) => makeLine(name, m, rateOf(name, projects, fallback)));
}
