// A day after an invoice was created from it: the invoice marked its entries exported
// in the store, so the day shown again must hold that status (an edit saved from the
// old copy would write "approved" back), and analysing the day again must draft none
// of the billed hours; either way the next invoice would bill them a second time.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { makeEntry } from "../../tests/ui/support/store/testFixtures";
import type { Backend } from "../store/backend";
import { anthropicStream } from "../../tests/fakes/anthropicWire";

vi.mock("../invoices/invoicePdf", () => ({ buildInvoicePdf: vi.fn(async () => "UERG") }));

const DAY = "2025-03-18";

const at = (h: number, m = 0) => new Date(2025, 2, 18, h, m).getTime() / 1000;

/**
 * The page's own backend (fresh modules, so the root's start-up runs and every view
 * uses this one) with a billable project, its PDFs saved without a dialog.
 */
async function pageStore() {
  vi.resetModules();
  const { backend: b } = await import("../kit/ipcBackend");
  await b.setSetting("demo_seeded", "1");
  await b.upsertProject({ id: null, name: "Website", client: "ACME AS", color: "#30d158", keywords: "homepage", billable: true, min_minutes: 0, rate: 1000 });
  vi.spyOn(b, "savePdf").mockImplementation(async (name) => name);
  return b;
}

/** The page's backend with one approved entry on DAY. */
async function store() {
  const b = await pageStore();
  const start = at(9);
  const id = await b.upsertEntry(
    makeEntry({ date: DAY, start_ts: start, end_ts: start + 3600, minutes: 60, project: "Website", client: "ACME AS", description: "Homepage", status: "approved" }),
  );
  return { b, id };
}

const flush = () =>
  act(async () => {
    for (let i = 0; i < 40; i++) await Promise.resolve();
  });
const statuses = async (b: Backend) => (await b.entriesForDate(DAY)).map((e) => `${e.project} ${e.minutes} ${e.status}`);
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

/** A language-model service, as the page's fetch, that drafts the morning as one Website entry each time. */
function modelDraftingTheMorning() {
  const entry = {
    project: "Website", client: "ACME AS", description: "Homepage", start: "09:00", end: "10:48",
    minutes: 108, billable: true, confidence: 0.9, sources: [0, 1],
  };
  const reply = anthropicStream(JSON.stringify({ entries: [entry] })).text;
  vi.stubGlobal("fetch", async () => new Response(reply, { headers: { "content-type": "text/event-stream" } }));
}

describe("a billed day analysed again", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ["by rules", async () => {}],
    ["by the language model", async (b: Backend) => {
      await b.setSetting("api_key", "sk-ant-test");
      modelDraftingTheMorning();
    }],
  ])("drafts nothing of the billed hours %s, so the next invoice finds none of that day", async (_engine, engine) => {
    const b = await pageStore();
    await engine(b);
    await b.insertSpans([
      { start_ts: at(9), end_ts: at(10), app: "Code", title: "homepage.tsx", idle: false },
      { start_ts: at(10), end_ts: at(10, 48), app: "Code", title: "homepage.css", idle: false },
    ]);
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
