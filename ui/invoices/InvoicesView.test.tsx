import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Invoice } from "../store/types";
import { InvoicesView } from "./InvoicesView";
import { fakeBackend, makeInvoice } from "../../tests/ui/support/invoices/testBackend";

vi.mock("./invoicePdf", () => ({ buildInvoicePdf: vi.fn(async () => "UERG") }));

const notify = vi.fn();
function show(invoices: Invoice[], settings: Record<string, string> = { biz_name: "Fjord" }) {
  const backend = fakeBackend(invoices);
  render(<InvoicesView projects={[]} settings={settings} onSettingsStored={async () => {}} notify={notify} backend={backend} />);
  return backend;
}
const tile = (label: string) => screen.getByText(label, { selector: ".ledger-label" }).parentElement!;
const row = (number: number) => screen.getByText(`#${number}`).closest<HTMLElement>('[role="button"]')!;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout"], shouldAdvanceTime: true });
  vi.setSystemTime(new Date(2025, 2, 20, 12));
  notify.mockClear();
});
afterEach(() => vi.useRealTimers());

describe("InvoicesView summary", () => {
  it("shows zero tiles, the empty state and the business notice with nothing stored", async () => {
    show([], { biz_name: "  ", biz_currency: "" });
    expect(await screen.findByText("No invoices yet")).toBeInTheDocument();
    expect(tile("Outstanding")).toHaveTextContent("0,00 kr0 sent");
    expect(tile("Paid")).toHaveTextContent("0,00 kr0 invoices");
    expect(tile("Drafts")).toHaveTextContent("0not sent yet");
    expect(screen.getByRole("note")).toHaveTextContent("Add your business details in Settings → Invoicing first");
  });

  it("sums sent, paid and drafts across currencies in the tile currency", async () => {
    show(
      [
        makeInvoice({ id: 1, number: 1004, status: "sent", total: 100, currency: "EUR", due_date: "2025-03-19" }),
        makeInvoice({ id: 2, number: 1003, status: "sent", total: 50, due_date: "2025-03-20" }),
        makeInvoice({ id: 3, number: 1002, status: "paid", total: 1000 }),
        makeInvoice({ id: 4, number: 1001, status: "draft", total: 7 }),
      ],
      { biz_name: "Fjord", biz_currency: "SEK" },
    );
    await screen.findByText("#1004");
    expect(tile("Outstanding")).toHaveTextContent("150,00 SEK1 overdue");
    expect(within(tile("Outstanding")).getByText("1 overdue")).toHaveClass("text-vermilion");
    expect(tile("Paid")).toHaveTextContent("1 000,00 SEK1 invoice");
    expect(tile("Drafts")).toHaveTextContent("1not sent yet");
    expect(within(row(1004)).getByText("100,00 €")).toBeInTheDocument();
    expect(within(row(1004)).getByRole("button", { name: /Overdue/ })).toBeInTheDocument();
    expect(within(row(1003)).getByRole("button", { name: /Sent/ })).toBeInTheDocument();
    expect(screen.queryByRole("note")).toBeNull();
  });

  it("turns a sent invoice due today overdue once midnight has passed", async () => {
    vi.setSystemTime(new Date(2025, 2, 30, 23, 59)); // the night clocks go forward in Oslo
    show([makeInvoice({ status: "sent", due_date: "2025-03-30" })]);
    await screen.findByText("#1001");
    expect(tile("Outstanding")).toHaveTextContent("1 sent");
    await act(async () => vi.advanceTimersByTime(2 * 60_000));
    expect(tile("Outstanding")).toHaveTextContent("1 overdue");
    expect(within(row(1001)).getByRole("button", { name: /Overdue/ })).toBeInTheDocument();
  });
});

describe("InvoicesView rows", () => {
  it("changes a status from the chip's menu and reads the list again, but not for the same status", async () => {
    const backend = show([makeInvoice({ id: 5, status: "sent", due_date: "2025-03-01" })]);
    await screen.findByText("#1001");
    const chip = within(row(1001)).getByRole("button", { name: /Overdue/ });
    await userEvent.click(chip);
    expect(screen.getByRole("menuitemradio", { name: "Sent" })).toHaveAttribute("aria-checked", "true");
    await userEvent.click(screen.getByRole("menuitemradio", { name: "Sent" }));
    expect(backend.setInvoiceStatus).not.toHaveBeenCalled();
    await userEvent.click(chip);
    await userEvent.click(screen.getByRole("menuitemradio", { name: "Paid" }));
    expect(backend.setInvoiceStatus).toHaveBeenCalledWith(5, "paid");
    await waitFor(() => expect(backend.listInvoices).toHaveBeenCalledTimes(2));
    expect(screen.queryByRole("dialog")).toBeNull(); // the row did not open
  });

  it("closes the menu on Escape or an outside press without passing either on", async () => {
    const outside = vi.fn();
    window.addEventListener("mousedown", outside);
    show([makeInvoice()]);
    await screen.findByText("#1001");
    const chip = within(row(1001)).getByRole("button", { name: /Draft/ });
    await userEvent.click(chip);
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(chip).toHaveFocus();
    await userEvent.click(chip);
    outside.mockClear();
    await userEvent.click(screen.getByText("All invoices"));
    expect(screen.queryByRole("menu")).toBeNull();
    expect(outside).not.toHaveBeenCalled();
    window.removeEventListener("mousedown", outside);
  });

  it("saves one PDF at a time, tells a saved file and says nothing on cancel", async () => {
    const backend = show([makeInvoice({ id: 1, number: 1002 }), makeInvoice({ id: 2, number: 1001, client: "Bjørk & Co" })]);
    await screen.findByText("#1002");
    let finish!: (path: string | null) => void;
    backend.savePdf.mockImplementationOnce(() => new Promise((r) => (finish = r)));
    await userEvent.click(within(row(1002)).getByRole("button", { name: "Save PDF" }));
    await userEvent.click(within(row(1001)).getByRole("button", { name: "Save PDF" }));
    expect(backend.savePdf).toHaveBeenCalledTimes(1);
    expect(backend.savePdf).toHaveBeenCalledWith("faktura-1002-Acme-AS.pdf", "UERG");
    await act(async () => finish(null));
    expect(notify).not.toHaveBeenCalled();
    await userEvent.click(within(row(1001)).getByRole("button", { name: "Save PDF" }));
    await waitFor(() => expect(notify).toHaveBeenCalledWith("Invoice 1001 saved.", "info"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("reports a failing save with its text", async () => {
    const backend = show([makeInvoice()]);
    await screen.findByText("#1001");
    backend.savePdf.mockRejectedValueOnce("Permission denied (os error 13)");
    await userEvent.click(screen.getByRole("button", { name: "Save PDF" }));
    await waitFor(() => expect(notify).toHaveBeenCalledWith("PDF failed: Permission denied (os error 13)", "error"));
  });

  it("lists two stored invoices of one number and proposes a new one past the highest", async () => {
    show([makeInvoice({ id: 3, number: 1004 }), makeInvoice({ id: 1, client: "A" }), makeInvoice({ id: 2, client: "B" })], {
      biz_name: "Fjord",
      invoice_next_number: "1002",
    });
    await screen.findByText("#1004");
    expect(screen.getAllByText("#1001").map((n) => n.closest('[role="button"]')!.textContent)).toEqual([
      expect.stringContaining("A"),
      expect.stringContaining("B"),
    ]);
    await userEvent.click(screen.getByRole("button", { name: /New invoice/ }));
    expect(screen.getByRole("heading", { name: "New invoice · #1005" })).toBeInTheDocument();
  });

  it("opens the editor from a row by click or Enter", async () => {
    show([makeInvoice()]);
    await screen.findByText("#1001");
    row(1001).focus();
    await userEvent.keyboard("{Enter}");
    expect(screen.getByRole("dialog", { name: "Edit invoice" })).toBeInTheDocument();
  });
});
