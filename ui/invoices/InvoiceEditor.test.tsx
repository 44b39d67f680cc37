import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeEntry, makeProject } from "../../tests/ui/support/review/testFixtures";
import type { Entry, Invoice, SettingsMap } from "../store/types";
import { HOURS_CHANGED } from "./createInvoice";
import { InvoiceEditor } from "./InvoiceEditor";
import { typedFigure } from "./InvoiceLineRows";
import { fakeBackend, makeInvoice } from "../../tests/ui/support/invoices/testBackend";

vi.mock("./invoicePdf", () => ({ buildInvoicePdf: vi.fn(async () => "UERG") }));

const PROJECTS = [
  makeProject({ id: 1, name: "Web", client: "Acme AS", billable: true, rate: 1000 }),
  makeProject({ id: 2, name: "Ops", client: "Acme AS", billable: true, rate: 0 }),
  makeProject({ id: 3, name: "Other", client: "Beta", billable: true, rate: 500 }),
];
const approved = (id: number, date: string, over: Partial<Entry> = {}) =>
  makeEntry({ id, date, minutes: 60, project: "Web", description: `task ${id}`, billable: true, status: "approved", ...over });
const DAYS: Record<string, Entry[]> = {
  "2025-03-03": [approved(1, "2025-03-03"), approved(2, "2025-03-03", { project: "Ops", minutes: 30 })],
  "2025-03-04": [approved(3, "2025-03-04", { status: "exported" }), approved(4, "2025-03-04", { project: "Other" })],
  "2025-03-05": [approved(5, "2025-03-05")],
};

function open(
  invoice: Invoice | null,
  settings: SettingsMap = {},
  backend = fakeBackend([], DAYS),
  projects = PROJECTS,
  highestNumber: number | null = null,
) {
  const props = {
    notify: vi.fn(),
    onClose: vi.fn(),
    onCreated: vi.fn(async () => {}),
    onSettingsStored: vi.fn(async () => {}),
  };
  render(
    <InvoiceEditor invoice={invoice} projects={projects} settings={settings} backend={backend} highestNumber={highestNumber} {...props} />,
  );
  return { backend, ...props };
}
const descriptions = () => screen.queryAllByLabelText("Line description").map((i) => (i as HTMLInputElement).value);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2025, 2, 20, 12));
});
afterEach(() => vi.useRealTimers());

describe("InvoiceEditor create mode", () => {
  it("collects the client's approved hours of the month day by day and counts what was billed", async () => {
    const { backend } = open(null);
    await waitFor(() => expect(descriptions()).toEqual(["03.03 · task 1", "03.03 · task 2", "05.03 · task 5"]));
    expect(backend.entriesForDate).toHaveBeenCalledTimes(20);
    expect(screen.getByText("from 3 approved entries — one line per entry, AI write-ups included")).toBeInTheDocument();
    expect(screen.getByText("1 entry in this period was already invoiced or exported and is not included.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Per project" }));
    await waitFor(() => expect(descriptions()).toEqual(["Web", "Ops"]));
    expect(screen.getByText("from 3 approved entries — summed per project")).toBeInTheDocument();
    // Ops has no rate of its own: 0.5 h at the default 1200
    expect(screen.getByText("Subtotal").nextSibling).toHaveTextContent("2 600,00 kr");
    expect(screen.getByText("VAT 25%").nextSibling).toHaveTextContent("650,00 kr");
    expect(screen.getByText("Total").nextSibling).toHaveTextContent("3 250,00 kr");
    expect(screen.getByText("due in 14 days")).toBeInTheDocument();
  });

  it("creates the invoice, marks the billed entries and offers the saved file", async () => {
    const { backend, onSettingsStored, onCreated, onClose, notify } = open(null, { invoice_next_number: "1007", biz_payment_days: "30" });
    await waitFor(() => expect(descriptions()).toHaveLength(3));
    await userEvent.click(screen.getAllByRole("button", { name: "Remove line" })[1]!);
    await userEvent.click(screen.getByRole("button", { name: /Create & save PDF/ }));
    await screen.findByText("Invoice #1007 created");
    const [record, entryIds] = backend.createInvoice.mock.calls[0]!;
    expect(record).toMatchObject({ number: 1007, client: "Acme AS", issue_date: "2025-03-20", due_date: "2025-04-19", status: "draft", subtotal: 2000, total: 2500 });
    expect(record).not.toHaveProperty("id");
    expect(JSON.parse(record.lines)[0]).toEqual({ description: "03.03 · task 1", hours: 1, rate: 1000, amount: 1000 });
    expect(entryIds).toEqual([1, 5]);
    expect(onSettingsStored).toHaveBeenCalledTimes(1);
    expect(backend.insertInvoice).not.toHaveBeenCalled();
    expect(backend.setEntryStatus).not.toHaveBeenCalled();
    expect(notify).toHaveBeenLastCalledWith("Invoice 1007 created.", "info");
    expect(onCreated).toHaveBeenCalled();
    expect(screen.getByText("The PDF is saved and ready to send to your client.")).toBeInTheDocument();
    expect(screen.getByText("/home/u/faktura-1007-Acme-AS.pdf")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Show in folder" }));
    expect(backend.revealPath).toHaveBeenCalledWith("/home/u/faktura-1007-Acme-AS.pdf");
    backend.openPath.mockRejectedValueOnce("no application for PDF");
    await userEvent.click(screen.getByRole("button", { name: "Open PDF" }));
    await waitFor(() => expect(notify).toHaveBeenLastCalledWith("Could not open PDF: no application for PDF", "error"));
    await userEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(onClose).toHaveBeenCalled();
  });

  it("ends saved but without a file when the dialog is cancelled, and saves it later", async () => {
    const backend = fakeBackend([], DAYS);
    backend.savePdf.mockResolvedValueOnce(null);
    open(null, {}, backend);
    await waitFor(() => expect(descriptions()).toHaveLength(3));
    await userEvent.click(screen.getByRole("button", { name: /Create & save PDF/ }));
    expect(await screen.findByText("The invoice is saved — the PDF hasn't been written to disk yet.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Save PDF" }));
    expect(await screen.findByText("The PDF is saved and ready to send to your client.")).toBeInTheDocument();
    expect(backend.savePdf).toHaveBeenLastCalledWith("faktura-1001-Acme-AS.pdf", "UERG");
  });

  it("leaves everything as it was when the store refuses the invoice", async () => {
    const backend = fakeBackend([], DAYS);
    backend.createInvoice.mockRejectedValueOnce("invoice number 1001 is already in use");
    const { onSettingsStored, notify } = open(null, {}, backend);
    await waitFor(() => expect(descriptions()).toHaveLength(3));
    await userEvent.click(screen.getByRole("button", { name: /Create & save PDF/ }));
    await waitFor(() => expect(notify).toHaveBeenCalledWith("Invoice failed: invoice number 1001 is already in use", "error"));
    expect(onSettingsStored).not.toHaveBeenCalled();
    expect(backend.savePdf).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: /Create & save PDF/ })).toBeEnabled();
  });

  it("collects again and says so when the store finds hours billed meanwhile, then bills only what is left", async () => {
    const days = structuredClone(DAYS);
    const backend = fakeBackend([], days);
    backend.createInvoice.mockImplementationOnce(async () => {
      // Another window billed entry 5 first.
      days["2025-03-05"]![0]!.status = "exported";
      throw "entries no longer approved: 5";
    });
    const { notify } = open(null, {}, backend);
    await waitFor(() => expect(descriptions()).toHaveLength(3));
    await userEvent.click(screen.getByRole("button", { name: /Create & save PDF/ }));
    await waitFor(() => expect(descriptions()).toEqual(["03.03 · task 1", "03.03 · task 2"]));
    expect(notify).toHaveBeenCalledWith(HOURS_CHANGED, "warn");
    expect(screen.getByText("2 entries in this period were already invoiced or exported and are not included.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: /Create & save PDF/ }));
    await screen.findByText("Invoice #1001 created");
    expect(backend.createInvoice.mock.calls[1]![1]).toEqual([1, 2]);
  });

  it.each([
    ["1001", null, 1001],
    ["1001", 1004, 1005],
    ["1010", 1004, 1010],
    ["0", 1004, 1005],
    ["", null, 1001],
  ])("proposes for the counter %j and highest stored number %j the number %i", async (counter, highest, number) => {
    const { backend } = open(null, { invoice_next_number: counter }, fakeBackend([], DAYS), PROJECTS, highest);
    expect(screen.getByRole("heading", { name: `New invoice · #${number}` })).toBeInTheDocument();
    await waitFor(() => expect(descriptions()).toHaveLength(3));
    await userEvent.click(screen.getByRole("button", { name: /Create & save PDF/ }));
    await waitFor(() => expect(backend.createInvoice).toHaveBeenCalled());
    expect(backend.createInvoice.mock.calls[0]![0].number).toBe(number);
  });

  it("takes a typed client without projects, notes no hours, and invoices a line added by hand", async () => {
    const { backend } = open(null, { biz_default_rate: "abc" }, fakeBackend([], DAYS), []);
    const client = screen.getByPlaceholderText("Client name");
    const create = screen.getByRole("button", { name: /Create & save PDF/ });
    expect(backend.entriesForDate).not.toHaveBeenCalled();
    await userEvent.type(client, "Nobody");
    expect(await screen.findByText(/^No approved billable hours for Nobody in the period\./)).toBeInTheDocument();
    expect(create).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "Add line" }));
    expect(screen.getByLabelText("Hourly rate")).toHaveValue("0");
    await userEvent.type(screen.getByLabelText("Hourly rate"), "950");
    await userEvent.clear(screen.getByLabelText("Hours"));
    expect(within(screen.getByLabelText("Hours").parentElement!).getByText("0,00 kr")).toBeInTheDocument();
    await userEvent.type(screen.getByLabelText("Hours"), "2");
    expect(within(screen.getByLabelText("Hours").parentElement!).getByText("1 900,00 kr")).toBeInTheDocument();
    expect(create).toBeEnabled();
  });

  it("takes a rate and hours with decimals as typed, the rate's step of 50 notwithstanding", async () => {
    open(null, {}, fakeBackend([], DAYS), []);
    await userEvent.type(screen.getByPlaceholderText("Client name"), "Nobody");
    await userEvent.click(screen.getByRole("button", { name: "Add line" }));
    const rate = screen.getByLabelText("Hourly rate");
    expect(rate).toHaveAttribute("step", "50");
    await userEvent.clear(rate);
    await userEvent.type(rate, "95.5");
    await userEvent.clear(screen.getByLabelText("Hours"));
    await userEvent.type(screen.getByLabelText("Hours"), "1.5");
    expect(rate).toHaveDisplayValue("95.5");
    expect(within(rate.parentElement!).getByText("143,25 kr")).toBeInTheDocument();
  });

  it.each([
    ["30", "2025-04-19"],
    ["0", "2025-03-20"],
    ["", "2025-04-03"],
    ["ten", "2025-04-03"],
  ])("sets the due date for payment days %j to %s", async (days, due) => {
    const { backend } = open(null, { biz_payment_days: days });
    await waitFor(() => expect(descriptions()).toHaveLength(3));
    await userEvent.click(screen.getByRole("button", { name: /Create & save PDF/ }));
    await waitFor(() => expect(backend.createInvoice).toHaveBeenCalled());
    expect(backend.createInvoice.mock.calls[0]![0].due_date).toBe(due);
  });
});

describe("InvoiceEditor edit mode", () => {
  it("closes only the status menu on Escape, then the editor", async () => {
    const { onClose } = open(makeInvoice({ status: "sent", due_date: "2025-03-19" }));
    await userEvent.click(screen.getByRole("button", { name: /Overdue/ }));
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalled();
  });

  it("stores the changed status and lines with Save changes, marking no entries", async () => {
    const { backend, notify, onClose } = open(makeInvoice({ id: 4 }));
    await userEvent.click(screen.getByRole("button", { name: /Draft/ }));
    await userEvent.click(screen.getByRole("menuitemradio", { name: "Sent" }));
    await userEvent.clear(screen.getByLabelText("Hours"));
    await userEvent.type(screen.getByLabelText("Hours"), "3");
    await userEvent.click(screen.getByRole("button", { name: /Save changes/ }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(backend.updateInvoice.mock.calls[0]![0]).toMatchObject({ id: 4, status: "sent", subtotal: 3000, vat: 750, total: 3750 });
    expect(backend.setEntryStatus).not.toHaveBeenCalled();
    expect(notify).toHaveBeenCalledWith("Invoice 1001 updated.", "info");
  });

  it.each([
    ["both dates complete", "2025-03-21", "2025-04-04", true],
    ["the issue date cleared", "", "2025-04-04", false],
    ["the due date cleared", "2025-03-21", "", false],
    ["both dates cleared", "", "", false],
  ])("saves changes only with both dates complete: %s", async (_case, issue, due, enabled) => {
    const { backend } = open(makeInvoice({ id: 4, status: "sent" }));
    fireEvent.change(screen.getByLabelText("Issue date"), { target: { value: issue } });
    fireEvent.change(screen.getByLabelText("Due date"), { target: { value: due } });
    const save = screen.getByRole("button", { name: /Save changes/ });
    expect(save).toHaveProperty("disabled", !enabled);
    await userEvent.click(save);
    if (enabled) await waitFor(() => expect(backend.updateInvoice).toHaveBeenCalled());
    else expect(backend.updateInvoice).not.toHaveBeenCalled();
    if (enabled) expect(backend.updateInvoice.mock.calls[0]![0]).toMatchObject({ issue_date: issue, due_date: due });
  });

  it("deletes on the second click only, and disarms when the focus leaves", async () => {
    const { backend, onClose } = open(makeInvoice({ id: 4 }));
    await userEvent.click(screen.getByRole("button", { name: "Delete invoice" }));
    expect(screen.getByRole("button", { name: "Delete invoice?" })).toHaveClass("text-vermilion");
    await userEvent.click(screen.getByLabelText("Hours"));
    await userEvent.click(screen.getByRole("button", { name: "Delete invoice" }));
    expect(backend.deleteInvoice).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: "Delete invoice?" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(backend.deleteInvoice).toHaveBeenCalledWith(4);
  });
});

describe("typed line figures", () => {
  it.each([
    ["2.5", 2.5],
    ["", 0],
    ["  ", 0],
    ["-3", 0],
    ["abc", 0],
    ["1e3", 1000],
  ])("reads %j as %f", (text, n) => {
    expect(typedFigure(text)).toBe(n);
  });
});
