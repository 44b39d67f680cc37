// The road a consultant took: a day analysed, approved and invoiced, then analysed
// again and everything approved; the next invoice for the client must find nothing
// of that day, since its hours are billed already.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Backend } from "../store/backend";

vi.mock("../invoices/invoicePdf", () => ({ buildInvoicePdf: vi.fn(async () => "UERG") }));

const DAY = "2025-03-18";
const at = (h: number, m = 0) => new Date(2025, 2, 18, h, m).getTime() / 1000;

/** The page's own backend with a billable project and a worked morning on DAY. */
async function store() {
  vi.resetModules();
  const { backend: b } = await import("../kit/ipcBackend");
  await b.setSetting("demo_seeded", "1");
  await b.upsertProject({ id: null, name: "Website", client: "ACME AS", color: "#30d158", keywords: "homepage", billable: true, min_minutes: 0, rate: 1000 });
  await b.insertSpans([
    { start_ts: at(9), end_ts: at(10), app: "Code", title: "homepage.tsx", idle: false },
    { start_ts: at(10), end_ts: at(10, 48), app: "Code", title: "homepage.css", idle: false },
  ]);
  vi.spyOn(b, "savePdf").mockImplementation(async (name) => name);
  return b;
}

const flush = () =>
  act(async () => {
    for (let i = 0; i < 40; i++) await Promise.resolve();
  });
const nav = (name: string) => fireEvent.click(within(screen.getByRole("navigation", { name: "Main" })).getByRole("button", { name }));
const statuses = async (b: Backend) => (await b.entriesForDate(DAY)).map((e) => `${e.project} ${e.minutes} ${e.status}`);

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2025, 2, 20, 12));
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("a billed day analysed again", () => {
  it("drafts nothing of the billed hours, so the next invoice finds none of that day", async () => {
    const b = await store();
    const { AppRoot } = await import("./AppRoot");
    render(<AppRoot />);
    await flush();
    const user = userEvent.setup();
    for (let i = 0; i < 2; i++) await user.click(screen.getByRole("button", { name: "Previous day" }));

    await user.click(await screen.findByRole("button", { name: "Analyze day" }));
    await user.click(await screen.findByRole("button", { name: "Approve all" }));
    await waitFor(async () => expect(await statuses(b)).toEqual(["Website 108 approved"]));

    nav("Invoices");
    await user.click(await screen.findByRole("button", { name: "New invoice" }));
    await waitFor(() => expect(screen.getAllByLabelText("Line description")).toHaveLength(1));
    await user.click(screen.getByRole("button", { name: /Create & save PDF/ }));
    expect(await screen.findByText("Invoice #1001 created")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Done" }));
    expect(await statuses(b)).toEqual(["Website 108 exported"]);

    nav("Today");
    await user.click(await screen.findByRole("button", { name: "Analyze day" }));
    expect(
      await screen.findByText(
        "Re-analyzing rewrites this day's suggestions. The 1 exported entry stays as it is, and its time is not drafted again. Continue?",
      ),
    ).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Rewrite entries" }));
    expect(await screen.findByText("No entries could be drafted from this day.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Approve all" })).toBeNull();
    expect(await statuses(b)).toEqual(["Website 108 exported"]);

    nav("Invoices");
    await user.click(await screen.findByRole("button", { name: "New invoice" }));
    expect(await screen.findByText(/No approved billable hours for ACME AS in the period/)).toBeInTheDocument();
    expect(screen.queryAllByLabelText("Line description")).toHaveLength(0);
  });
});
