// A backend for invoicing tests: the calls invoicing makes, as mocks over small stores.
import { vi } from "vitest";
import type { Backend } from "../../../../ui/store/backend";
import type { Entry, EntryStatus, Invoice, InvoiceStatus } from "../../../../ui/store/types";

export function makeInvoice(over: Partial<Invoice> = {}): Invoice {
  return {
    id: 1,
    number: 1001,
    client: "Acme AS",
    bill_to: "",
    issue_date: "2025-03-01",
    due_date: "2025-03-15",
    currency: "NOK",
    vat_rate: 25,
    lines: '[{"description":"Work","hours":2,"rate":1000,"amount":2000}]',
    subtotal: 2000,
    vat: 500,
    total: 2500,
    status: "draft",
    ...over,
  };
}

export function fakeBackend(invoices: Invoice[] = [], days: Record<string, Entry[]> = {}, live = true) {
  const backend = {
    live,
    listInvoices: vi.fn(async () => invoices.map((i) => ({ ...i }))),
    insertInvoice: vi.fn(async (_invoice: Invoice) => 99),
    createInvoice: vi.fn(async (_invoice: Invoice, _entryIds: number[]) => 99),
    updateInvoice: vi.fn(async (_invoice: Invoice) => {}),
    setInvoiceStatus: vi.fn(async (_id: number, _status: InvoiceStatus) => {}),
    deleteInvoice: vi.fn(async (_id: number) => {}),
    entriesForDate: vi.fn(async (date: string) => days[date] ?? []),
    setEntryStatus: vi.fn(async (_id: number, _status: EntryStatus) => {}),
    savePdf: vi.fn(async (name: string): Promise<string | null> => `/home/u/${name}`),
    openPath: vi.fn(async (_path: string) => {}),
    revealPath: vi.fn(async (_path: string) => {}),
  };
  return backend as typeof backend & Backend;
}
