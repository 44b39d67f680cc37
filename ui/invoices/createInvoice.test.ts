import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Entry, Invoice } from "../store/types";
import { createInvoice, type CreateDeps } from "./createInvoice";
import type { InvoiceLine } from "./lines";

vi.mock("./invoicePdf", () => ({ buildInvoicePdf: vi.fn(async () => calls.push("buildInvoicePdf") && "UERG") }));

let calls: string[] = [];
type Step = "insertInvoice" | "onSetting" | "setEntryStatus" | "buildInvoicePdf" | "savePdf";

/** A backend and settings writer that record every call and fail where told. */
function fakeDeps(failAt: Step | null, savedPath: string | null = "/home/u/faktura-1001-Acme.pdf") {
  const fail = (step: Step) => {
    if (failAt === step) throw new Error(`${step} broke`);
  };
  const toasts: [string, string | undefined][] = [];
  const deps: CreateDeps = {
    backend: {
      insertInvoice: vi.fn(async () => (calls.push("insertInvoice"), fail("insertInvoice"), 7)),
      setEntryStatus: vi.fn(async (id: number, status: string) => {
        calls.push(`setEntryStatus ${id} ${status}`);
        fail("setEntryStatus");
      }),
      savePdf: vi.fn(async (name: string) => (calls.push(`savePdf ${name}`), fail("savePdf"), savedPath)),
    },
    onSetting: vi.fn(async (key: string, value: string) => {
      calls.push(`onSetting ${key}=${value}`);
      fail("onSetting");
    }),
    notify: (text, tone) => {
      calls.push(`notify ${text}`);
      toasts.push([text, tone]);
    },
  };
  return { deps, toasts };
}

const record = { number: 1001, client: "Acme", lines: "[]" } as Invoice;
const entry = (id: number | null, status: Entry["status"] = "approved") => ({ id, status }) as Entry;
const collected = [entry(1), entry(2), entry(3), entry(null), entry(4, "exported")];
// Line for entry 3 was removed by hand; entry 4 was already exported.
const lines: InvoiceLine[] = [
  { description: "a", hours: 1, rate: 1, amount: 1, entryIds: [1] },
  { description: "b", hours: 1, rate: 1, amount: 1, entryIds: [2, 4] },
  { description: "by hand", hours: 1, rate: 1, amount: 1 },
];

const HAPPY = [
  "insertInvoice",
  "onSetting invoice_next_number=1002",
  "setEntryStatus 1 exported",
  "setEntryStatus 2 exported",
  "buildInvoicePdf",
  "savePdf faktura-1001-Acme.pdf",
  "notify Invoice 1001 created.",
];

beforeEach(() => {
  calls = [];
});

describe("createInvoice", () => {
  it("stores, advances the number, marks only billed approved entries, then writes the PDF", async () => {
    const { deps } = fakeDeps(null);
    const created = await createInvoice(deps, record, lines, collected, {});
    expect(calls).toEqual(HAPPY);
    expect(created).toEqual({ record, base64: "UERG", path: "/home/u/faktura-1001-Acme.pdf" });
  });

  it.each<[Step, string[], string | null, [string, string][]]>([
    ["insertInvoice", ["insertInvoice", "notify Invoice failed: insertInvoice broke"], null, [["Invoice failed: insertInvoice broke", "error"]]],
    ["onSetting", HAPPY, "/home/u/faktura-1001-Acme.pdf", [["Invoice 1001 created.", "info"]]],
    [
      "setEntryStatus",
      [...HAPPY.slice(0, 4), "notify 2 entries couldn't be marked as invoiced and may be picked up again.", ...HAPPY.slice(4)],
      "/home/u/faktura-1001-Acme.pdf",
      [
        ["2 entries couldn't be marked as invoiced and may be picked up again.", "warn"],
        ["Invoice 1001 created.", "info"],
      ],
    ],
    [
      "buildInvoicePdf",
      [...HAPPY.slice(0, 5), "notify PDF failed: buildInvoicePdf broke", HAPPY[6]!],
      null,
      [
        ["PDF failed: buildInvoicePdf broke", "error"],
        ["Invoice 1001 created.", "info"],
      ],
    ],
    [
      "savePdf",
      [...HAPPY.slice(0, 6), "notify PDF failed: savePdf broke", HAPPY[6]!],
      null,
      [
        ["PDF failed: savePdf broke", "error"],
        ["Invoice 1001 created.", "info"],
      ],
    ],
  ])("when %s fails it runs %j and ends with path %j", async (step, order, path, toasts) => {
    const { buildInvoicePdf } = await import("./invoicePdf");
    if (step === "buildInvoicePdf") {
      vi.mocked(buildInvoicePdf).mockImplementationOnce(async () => {
        calls.push("buildInvoicePdf");
        throw new Error("buildInvoicePdf broke");
      });
    }
    const fake = fakeDeps(step);
    const created = await createInvoice(fake.deps, record, lines, collected, {});
    expect(calls).toEqual(order);
    expect(fake.toasts).toEqual(toasts);
    if (step === "insertInvoice") expect(created).toBeNull();
    else expect(created).toEqual({ record, base64: path ? "UERG" : "", path });
  });

  it("keeps the drawn PDF and no path when the save dialog is cancelled, without a failure toast", async () => {
    const { deps, toasts } = fakeDeps(null, null);
    expect(await createInvoice(deps, record, lines, collected, {})).toEqual({ record, base64: "UERG", path: null });
    expect(toasts).toEqual([["Invoice 1001 created.", "info"]]);
  });

  it("counts one failed mark as entries too", async () => {
    const { deps, toasts } = fakeDeps(null);
    vi.mocked(deps.backend.setEntryStatus).mockRejectedValueOnce("database is locked");
    await createInvoice(deps, record, lines, collected, {});
    expect(toasts[0]).toEqual(["1 entries couldn't be marked as invoiced and may be picked up again.", "warn"]);
  });
});
