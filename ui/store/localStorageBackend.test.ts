import { beforeEach, describe, expect, it, vi } from "vitest";
import { makeEntry } from "../../tests/ui/support/store/testFixtures";
import { DAY_CHANGED, LocalStorageBackend } from "./localStorageBackend";
import type { Entry, Invoice, Project, Span } from "./types";

const span = (start_ts: number, end_ts: number, app = "Code"): Omit<Span, "id"> => ({
  start_ts,
  end_ts,
  app,
  title: "t",
  idle: false,
});
const entry = makeEntry;
const project = (name: string, over: Partial<Project> = {}): Project => ({
  name,
  client: "",
  color: "#fff",
  keywords: "",
  billable: true,
  min_minutes: 0,
  rate: 0,
  ...over,
});
/** A storage over a map whose writes of the keys named fail as a full quota does. */
function storageFailingOn(fails: (key: string) => boolean) {
  const items = new Map<string, string>();
  const storage: Storage = {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    key: () => null,
    getItem: (k) => items.get(k) ?? null,
    removeItem: (k) => void items.delete(k),
    setItem: (k, v) => {
      if (fails(k)) throw new DOMException("quota", "QuotaExceededError");
      items.set(k, v);
    },
  };
  return { items, storage };
}
const stored = (name: string): unknown => JSON.parse(localStorage.getItem(`pelmor.${name}`) ?? "null");

let b: LocalStorageBackend;
beforeEach(() => {
  localStorage.clear();
  b = new LocalStorageBackend();
});

describe("spans", () => {
  it("cuts a range out of every span, giving tail pieces new ids", async () => {
    await b.insertSpans([span(50, 250), span(150, 300), span(120, 180), span(10, 60)]);
    await b.clearSpans(100, 200);
    const rows = (stored("spans") as Span[]).map((s) => [s.id, s.start_ts, s.end_ts]);
    expect(rows).toEqual([
      [1, 50, 100],
      [5, 200, 250],
      [6, 200, 300],
      [4, 10, 60],
    ]);
  });

  it("never reuses an id and replaces any id an inserted span carried", async () => {
    await b.insertSpans([span(0, 10)]);
    await b.clearSpans(0, 10);
    await b.insertSpans([{ ...span(20, 30), id: 77 } as Span]);
    expect(await b.getSpans(0, 100)).toEqual([{ ...span(20, 30), id: 2 }]);
  });

  it("reads the spans that overlap a range, by start, equal starts in stored order", async () => {
    await b.insertSpans([span(300, 400, "C"), span(100, 200, "A"), span(100, 150, "B"), span(0, 100, "D")]);
    expect((await b.getSpans(100, 350)).map((s) => s.app)).toEqual(["A", "B", "C"]);
  });
});

describe("entries", () => {
  it("lists a date's entries by start with a missing start as 0, evidence defaulting to []", async () => {
    localStorage.setItem(
      "pelmor.entries",
      JSON.stringify([
        entry({ id: 1, start_ts: 500 }),
        { ...entry({ id: 2 }), evidence: undefined },
        entry({ id: 3, start_ts: 100 }),
        entry({ id: 4, date: "2024-05-15" }),
      ]),
    );
    const list = await b.entriesForDate("2024-05-14");
    expect(list.map((e) => e.id)).toEqual([2, 3, 1]);
    expect(list[0]!.evidence).toEqual([]);
  });

  it("replaces a date's suggestions, keeping other statuses and dates, new ones last", async () => {
    await b.upsertEntry(entry({ status: "approved" }));
    await b.upsertEntry(entry({ status: "suggested" }));
    await b.upsertEntry(entry({ date: "2024-05-15" }));
    const added = await b.replaceSuggestions("2024-05-14", [entry({ id: 99, date: "x", status: "approved" })]);
    expect(added).toEqual([{ ...entry({}), id: 4, date: "2024-05-14", status: "suggested" }]);
    expect((stored("entries") as Entry[]).map((e) => [e.id, e.status])).toEqual([
      [1, "approved"],
      [3, "suggested"],
      [4, "suggested"],
    ]);
  });

  /** Entries 1 … 6: the day's draft, approved, exported and dismissed; the next day's approved and draft. */
  async function analysedDay(backend: LocalStorageBackend) {
    for (const status of ["suggested", "approved", "exported", "dismissed"] as const) await backend.upsertEntry(entry({ status }));
    for (const status of ["approved", "suggested"] as const) await backend.upsertEntry(entry({ date: "2024-05-15", status }));
  }

  it("stores an analysis as the core does: drafts swapped in, the day's approved entry deleted, its exported kept", async () => {
    await analysedDay(b);
    const added = await b.storeAnalysis("2024-05-14", [entry({ id: 2, status: "approved" })], [2], [3]);
    expect(added).toEqual([{ ...entry({}), id: 7 }]);
    expect((stored("entries") as Entry[]).map((e) => [e.id, e.date, e.status])).toEqual([
      [3, "2024-05-14", "exported"],
      [4, "2024-05-14", "dismissed"],
      [5, "2024-05-15", "approved"],
      [6, "2024-05-15", "suggested"],
      [7, "2024-05-14", "suggested"],
    ]);
  });

  it.each([
    ["the second draft's id", "pelmor.entries.seq", 2],
    ["the entries", "pelmor.entries", 1],
  ])("puts the day back when writing %s fails during an analysis", async (_name, failing, nth) => {
    let armed = false;
    let writes = 0;
    const { items, storage } = storageFailingOn((k) => armed && k === failing && ++writes === nth);
    const backend = new LocalStorageBackend(storage);
    await analysedDay(backend);
    const before = new Map(items);
    armed = true;
    await expect(backend.storeAnalysis("2024-05-14", [entry({}), entry({})], [2], [3])).rejects.toThrow("quota");
    expect(items).toEqual(before);
  });

  it.each([
    ["the exported entry listed for deletion", [2, 3], []],
    ["an approved entry missed", [], [3]],
    ["another day's approved entry", [2, 5], [3]],
    ["a gone entry", [2, 99], [3]],
  ])("refuses an analysis drafted around other entries than the day has (%s), changing nothing", async (_what, deleteIds, exportedIds) => {
    await analysedDay(b);
    const before = stored("entries");
    await expect(b.storeAnalysis("2024-05-14", [entry({})], deleteIds, exportedIds)).rejects.toBe(DAY_CHANGED);
    expect(stored("entries")).toEqual(before);
  });

  it("updates by id (nothing when no entry has it), deletes and sets status by strict id", async () => {
    const id = await b.upsertEntry(entry({}));
    await expect(b.upsertEntry(entry({ id: 42, description: "ghost" }))).resolves.toBe(42);
    await b.upsertEntry(entry({ id, description: "edited" }));
    await b.setEntryStatus("1" as unknown as number, "approved");
    let list = await b.entriesForDate("2024-05-14");
    expect(list.map((e) => [e.id, e.description, e.status])).toEqual([[1, "edited", "suggested"]]);
    await b.setEntryStatus(id, "dismissed");
    list = await b.entriesForDate("2024-05-14");
    expect(list[0]!.status).toBe("dismissed");
    // An old copy saved over an exported entry keeps it exported.
    await b.setEntryStatus(id, "exported");
    await b.upsertEntry(entry({ id, description: "from an old copy", status: "approved" }));
    expect((await b.entriesForDate("2024-05-14")).map((e) => [e.description, e.status])).toEqual([["from an old copy", "exported"]]);
    await b.deleteEntry(id);
    expect(await b.entriesForDate("2024-05-14")).toEqual([]);
  });
});

describe("projects", () => {
  it("upserts by name without an id, by id with one, and lists in locale order", async () => {
    const acme = await b.upsertProject(project("acme", { rate: 100 }));
    await expect(b.upsertProject(project("acme", { rate: 200, color: "#000" }))).resolves.toBe(acme);
    const beta = await b.upsertProject(project("Beta"));
    await b.upsertProject(project("acme", { id: beta }));
    const { min_minutes: _m, ...noMinimum } = project("Zed");
    localStorage.setItem("pelmor.projects", JSON.stringify([...(stored("projects") as Project[]), noMinimum]));
    const list = await b.listProjects();
    expect(list.map((p) => [p.id, p.name, p.rate])).toEqual([
      [1, "acme", 200],
      [2, "acme", 0],
      [undefined, "Zed", 0],
    ]);
    expect(list[2]!.min_minutes).toBe(0);
    await b.deleteProject(acme);
    expect((await b.listProjects()).map((p) => p.id)).toEqual([2, undefined]);
  });
});

describe("settings", () => {
  it("keeps secrets in memory only and moves a stored secret out of storage on read", async () => {
    localStorage.setItem("pelmor.settings", JSON.stringify({ google_access_token: "old", theme: "x" }));
    await b.setSetting("api_key", "sk-1");
    await b.setSetting("rounding_minutes", "15");
    expect(await b.getSettings()).toEqual({
      theme: "x",
      rounding_minutes: "15",
      api_key: "sk-1",
      google_access_token: "old",
    });
    expect(stored("settings")).toEqual({ theme: "x", rounding_minutes: "15" });
    expect(await new LocalStorageBackend().getSettings()).toEqual({ theme: "x", rounding_minutes: "15" });
  });
});

describe("invoices", () => {
  const invoice = (number: number, over: Partial<Invoice> = {}) => ({ number, status: "draft", ...over }) as Invoice;

  it("lists by number descending, equal numbers in stored order, and ignores an update without id", async () => {
    await b.insertInvoice(invoice(1001, { client: "a" }));
    await b.insertInvoice(invoice(1003));
    await b.insertInvoice(invoice(1001, { client: "b", id: 50 }));
    await b.updateInvoice(invoice(1001, { client: "changed" }));
    await b.setInvoiceStatus(2, "paid");
    const list = await b.listInvoices();
    expect(list.map((i) => [i.id, i.number, i.client ?? null, i.status])).toEqual([
      [2, 1003, null, "paid"],
      [1, 1001, "a", "draft"],
      [3, 1001, "b", "draft"],
    ]);
    await b.updateInvoice({ ...list[1]!, client: "c" });
    await b.deleteInvoice(3);
    expect((await b.listInvoices()).map((i) => i.client ?? null)).toEqual([null, "c"]);
  });

  /** Entries 1 … 3: approved, dismissed, approved; counter 1001. */
  async function threeEntries(backend: LocalStorageBackend) {
    for (const status of ["approved", "dismissed", "approved"] as const) await backend.upsertEntry(entry({ status }));
    await backend.setSetting("invoice_next_number", "1001");
  }
  const statuses = async (backend: LocalStorageBackend) => (await backend.entriesForDate("2024-05-14")).map((e) => e.status);

  it("creates as the core does: the invoice, its approved entries exported, the number advanced", async () => {
    await threeEntries(b);
    expect(await b.createInvoice(invoice(1001), [1])).toBe(1);
    expect((await b.listInvoices()).map((i) => [i.id, i.number])).toEqual([[1, 1001]]);
    expect(await statuses(b)).toEqual(["exported", "dismissed", "approved"]);
    expect((await b.getSettings()).invoice_next_number).toBe("1002");

    // Billed already, dismissed, no such entry, listed twice: refused whole.
    for (const [ids, refusal] of [
      [[3, 1], "entries no longer approved: 1"],
      [[2, 9, 3], "entries no longer approved: 2, 9"],
      [[3, 3], "entry 3 is listed twice"],
    ] as const) {
      await expect(b.createInvoice(invoice(1002), [...ids])).rejects.toBe(refusal);
    }
    expect(await b.listInvoices()).toHaveLength(1);
    expect(await statuses(b)).toEqual(["exported", "dismissed", "approved"]);

    // A lower number leaves the counter where it was.
    expect(await b.createInvoice(invoice(10), [3])).toBe(2);
    expect((await b.getSettings()).invoice_next_number).toBe("1002");

    await expect(b.createInvoice(invoice(1001), [])).rejects.toBe("invoice number 1001 is already in use");
    expect(await b.listInvoices()).toHaveLength(2);
    expect(await statuses(b)).toEqual(["exported", "dismissed", "exported"]);
  });

  it.each(["pelmor.invoices", "pelmor.entries", "pelmor.settings"])("puts every item back when writing %s fails", async (failing) => {
    let fail = false;
    const { items, storage } = storageFailingOn((k) => fail && k === failing);
    const backend = new LocalStorageBackend(storage);
    await threeEntries(backend);
    const before = new Map(items);
    fail = true;
    await expect(backend.createInvoice(invoice(1001), [1, 3])).rejects.toThrow("quota");
    expect(items).toEqual(before);
  });
});

describe("stored items of the wrong shape", () => {
  it.each([
    ["entries", "not json"],
    ["entries", '{"id":1}'],
    ["entries", "[1, null, \"x\"]"],
    ["spans", "42"],
  ])("reads %s holding %j as empty", async (name, text) => {
    localStorage.setItem(`pelmor.${name}`, text);
    expect(await b.entriesForDate("2024-05-14")).toEqual([]);
    expect(await b.getSpans(0, 1e12)).toEqual([]);
  });

  it("reads settings that are not an object as empty and a bad counter as 0", async () => {
    localStorage.setItem("pelmor.settings", "[1,2]");
    localStorage.setItem("pelmor.spans.seq", '"x"');
    expect(await b.getSettings()).toEqual({});
    await b.insertSpans([span(0, 10)]);
    expect((await b.getSpans(0, 10))[0]!.id).toBe(1);
  });
});

describe("storage failures", () => {
  it("rejects the operation when the write fails, leaving the counter advanced", async () => {
    const { items, storage } = storageFailingOn((k) => k === "pelmor.projects");
    const failing = new LocalStorageBackend(storage);
    await expect(failing.upsertProject(project("A"))).rejects.toThrow("quota");
    expect(items.get("pelmor.projects.seq")).toBe("1");
  });
});

describe("status and shell services in the browser", () => {
  it.each<[string, (x: LocalStorageBackend) => Promise<unknown>, unknown]>([
    ["trackingStatus", (x) => x.trackingStatus(), { paused: false, last_sample_ts: 0, titles_ok: true, platform: "browser" }],
    ["autostartEnabled", (x) => x.autostartEnabled(), false],
    ["screenPermission", (x) => x.screenPermission(), "na"],
    ["requestScreenPermission", (x) => x.requestScreenPermission(), true],
    ["appIcon", (x) => x.appIcon("Code"), null],
  ])("%s answers as the preview's stand-in", async (_name, call, expected) => {
    await expect(call(b)).resolves.toEqual(expected);
  });

  it("pauses and autostarts nothing and stores nothing for them", async () => {
    await b.setPaused(true);
    await b.setAutostart(true);
    expect((await b.trackingStatus()).paused).toBe(false);
    expect(await b.autostartEnabled()).toBe(false);
    expect(localStorage.length).toBe(0);
  });

  it("offers a PDF as a download under the suggested name", async () => {
    const clicked: { href: string; download: string }[] = [];
    const click = vi
      .spyOn(HTMLAnchorElement.prototype, "click")
      .mockImplementation(function (this: HTMLAnchorElement) {
        clicked.push({ href: this.href, download: this.download });
      });
    await expect(b.savePdf("Invoice 1001.pdf", "JVBERi0=")).resolves.toBe("Invoice 1001.pdf");
    expect(clicked).toEqual([{ href: "data:application/pdf;base64,JVBERi0=", download: "Invoice 1001.pdf" }]);
    click.mockRestore();
  });

  it("writes to the browser's clipboard and passes a refusal on", async () => {
    const writeText = vi.fn<(text: string) => Promise<void>>().mockResolvedValueOnce().mockRejectedValueOnce("denied");
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    await b.copyText("a,b");
    await expect(b.copyText("c")).rejects.toBe("denied");
    expect(writeText.mock.calls).toEqual([["a,b"], ["c"]]);
  });
});
