// The day view after an invoice was created from it: the invoice marked its entries
// exported in the store, so the day shown again must hold that status; an edit saved
// from the old copy would write "approved" back and the next invoice would bill the
// entry a second time.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { makeEntry } from "../../tests/ui/support/store/testFixtures";

vi.mock("../invoices/invoicePdf", () => ({ buildInvoicePdf: vi.fn(async () => "UERG") }));

const DAY = "2025-03-18";

/**
 * The page's own backend (fresh modules, so the root's start-up runs and every view
 * uses this one) with a billable project and one approved entry on DAY.
 */
async function store() {
  vi.resetModules();
  const { backend: b } = await import("../kit/ipcBackend");
  await b.setSetting("demo_seeded", "1");
  await b.upsertProject({ id: null, name: "Website", client: "ACME AS", color: "#30d158", keywords: "", billable: true, min_minutes: 0, rate: 1000 });
  const start = new Date(2025, 2, 18, 9).getTime() / 1000;
  const id = await b.upsertEntry(
    makeEntry({ date: DAY, start_ts: start, end_ts: start + 3600, minutes: 60, project: "Website", client: "ACME AS", description: "Homepage", status: "approved" }),
  );
  vi.spyOn(b, "savePdf").mockImplementation(async (name) => name);
  return { b, id };
}

const flush = () =>
  act(async () => {
    for (let i = 0; i < 40; i++) await Promise.resolve();
  });
const nav = (name: string) => fireEvent.click(within(screen.getByRole("navigation", { name: "Main" })).getByRole("button", { name }));

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2025, 2, 20, 12));
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the day view after an invoice is created", () => {
  it("shows the entries the invoice marked as exported, and an edit keeps them exported", async () => {
    const { b, id } = await store();
    const { AppRoot } = await import("./AppRoot");
    render(<AppRoot />);
    await flush();
    const user = userEvent.setup();
    for (let i = 0; i < 2; i++) await user.click(screen.getByRole("button", { name: "Previous day" }));
    expect(await screen.findByText("Homepage")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Approved — click to undo" })).toBeInTheDocument();

    nav("Invoices");
    await user.click(await screen.findByRole("button", { name: "New invoice" }));
    await waitFor(() => expect(screen.getByLabelText("Line description")).toHaveValue("18.03 · Homepage"));
    await user.click(screen.getByRole("button", { name: /Create & save PDF/ }));
    expect(await screen.findByText("Invoice #1001 created")).toBeInTheDocument();
    expect((await b.entriesForDate(DAY))[0]!.status).toBe("exported");
    await user.click(screen.getByRole("button", { name: "Done" }));

    nav("Today");
    expect(await screen.findByRole("button", { name: "Exported — click to undo" })).toBeInTheDocument();
    await user.click(await screen.findByRole("button", { name: "Edit entry" }));
    const description = screen.getByLabelText("Description");
    await user.clear(description);
    await user.type(description, "Homepage, final");
    await user.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(async () => expect((await b.entriesForDate(DAY))[0]!.description).toBe("Homepage, final"));
    expect(await b.entriesForDate(DAY)).toEqual([expect.objectContaining({ id, status: "exported" })]);
  });
});
