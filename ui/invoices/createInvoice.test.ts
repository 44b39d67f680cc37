import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Entry, Invoice } from "../store/types";
import { createInvoice, HOURS_CHANGED, type CreateDeps } from "./createInvoice";
import type { InvoiceLine } from "./lines";

vi.mock("./invoicePdf", () => ({ buildInvoicePdf: vi.fn(async () => calls.push("buildInvoicePdf") && "UERG") }));

let calls: string[] = [];
type Step = "createInvoice" | "onSettingsStored" | "buildInvoicePdf" | "savePdf";

/** A backend and settings reader that record every call and fail where told. */
function fakeDeps(failAt: Step | null, savedPath: string | null = "/home/u/faktura-1001-Acme.pdf", failure?: unknown) {
  const fail = (step: Step) => {
    if (failAt === step) throw failure ?? new Error(`${step} broke`);
  };
  const toasts: [string, string | undefined][] = [];
  const deps: CreateDeps = {
    backend: {
      createInvoice: vi.fn(async (invoice: Invoice, entryIds: number[]) => {
        calls.push(`createInvoice ${invoice.number} [${entryIds.join(",")}]`);
        fail("createInvoice");
        return 7;
      }),
      savePdf: vi.fn(async (name: string) => (calls.push(`savePdf ${name}`), fail("savePdf"), savedPath)),
    },
    onSettingsStored: vi.fn(async () => {
      calls.push("onSettingsStored");
      fail("onSettingsStored");
    }),
    notify: (text, tone) => {
      calls.push(`notify ${text}`);
      toasts.push([text, tone]);
    },
    collectAgain: () => calls.push("collectAgain"),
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
  "createInvoice 1001 [1,2]",
  "onSettingsStored",
  "buildInvoicePdf",
  "savePdf faktura-1001-Acme.pdf",
  "notify Invoice 1001 created.",
];

beforeEach(() => {
  calls = [];
});

describe("createInvoice", () => {
  it("stores the invoice with only its billed approved entries, shows the next number, then writes the PDF", async () => {
    const { deps } = fakeDeps(null);
    const created = await createInvoice(deps, record, lines, collected, {});
    expect(calls).toEqual(HAPPY);
    expect(created).toEqual({ record, base64: "UERG", path: "/home/u/faktura-1001-Acme.pdf" });
  });

  it.each<[Step, string[], string | null, [string, string][]]>([
    ["createInvoice", [HAPPY[0]!, "notify Invoice failed: createInvoice broke"], null, [["Invoice failed: createInvoice broke", "error"]]],
    ["onSettingsStored", HAPPY, "/home/u/faktura-1001-Acme.pdf", [["Invoice 1001 created.", "info"]]],
    [
      "buildInvoicePdf",
      [...HAPPY.slice(0, 3), "notify PDF failed: buildInvoicePdf broke", HAPPY[4]!],
      null,
      [
        ["PDF failed: buildInvoicePdf broke", "error"],
        ["Invoice 1001 created.", "info"],
      ],
    ],
    [
      "savePdf",
      [...HAPPY.slice(0, 4), "notify PDF failed: savePdf broke", HAPPY[4]!],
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
    if (step === "createInvoice") expect(created).toBeNull();
    else expect(created).toEqual({ record, base64: path ? "UERG" : "", path });
  });

  it("collects again and says so when the store refuses entries that are no longer approved", async () => {
    const fake = fakeDeps("createInvoice", null, "entries no longer approved: 2");
    expect(await createInvoice(fake.deps, record, lines, collected, {})).toBeNull();
    expect(calls).toEqual([HAPPY[0], `notify ${HOURS_CHANGED}`, "collectAgain"]);
    expect(fake.toasts).toEqual([[HOURS_CHANGED, "warn"]]);
  });

  it("keeps the drawn PDF and no path when the save dialog is cancelled, without a failure toast", async () => {
    const { deps, toasts } = fakeDeps(null, null);
    expect(await createInvoice(deps, record, lines, collected, {})).toEqual({ record, base64: "UERG", path: null });
    expect(toasts).toEqual([["Invoice 1001 created.", "info"]]);
  });
});
