// A billed day analysed again, in the real desktop window: the sample day analysed,
// approved and invoiced to its client, then analysed again and every draft approved.
// The next invoice for that client must find none of the day's hours, since they
// were billed already; the store is read back through the page's own bridge.
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from "vitest";
import { analyzeSampleDay, openSavingWindow, shotAtBothSizes, todaysEntries, type WebKitWindow } from "./webkitWindow";

let win: WebKitWindow;
let close = async () => {};

beforeAll(async () => {
  ({ win, close } = await openSavingWindow("billed day"));
}, 120_000);

afterAll(() => close());

const ofClient = async (client: string) => (await todaysEntries(win)).filter((e) => e.client === client);

async function newInvoice(): Promise<void> {
  await (await win.button("Invoices")).click();
  await (await win.button("New invoice")).click();
  await win.waitFor("[role=dialog][aria-label='New invoice']");
}

describe("a billed day analysed again in the real window", () => {
  it("drafts none of the billed hours again, so the next invoice finds nothing of the day", { timeout: 300_000 }, async () => {
    onTestFailed(async () => void (await win.shot("failed")));
    await analyzeSampleDay(win);
    await (await win.button("Approve all")).click();
    await expect.poll(async () => (await ofClient("ACME AS")).filter((e) => e.status === "approved").length, { timeout: 15_000 }).toBeGreaterThan(0);
    const billed = (await ofClient("ACME AS")).filter((e) => e.billable);

    await newInvoice();
    await expect.poll(async () => (await win.session.findAll("input[aria-label='Line description']")).length, { timeout: 30_000 }).toBe(billed.length);
    await (await win.button("Create & save PDF")).click();
    await win.byName("h2", "Invoice #1001 created", { timeoutMs: 30_000 });
    await (await win.button("Done")).click();
    expect((await ofClient("ACME AS")).map((e) => e.status)).toEqual(billed.map(() => "exported"));

    await (await win.button("Today")).click();
    await (await win.button("Analyze day")).click();
    const question = await win.waitFor("[role=alertdialog]");
    expect(await question.text()).toContain(
      `The ${billed.length} exported ${billed.length === 1 ? "entry stays as it is, and its" : "entries stay as they are, and their"} time is not drafted again.`,
    );
    await shotAtBothSizes(win, "re-analysis asks, exported entries stay");
    await (await win.byName("button", "Rewrite entries")).click();
    await (await win.button("Approve all", { timeoutMs: 60_000 })).click();
    await win.until(`return !document.querySelector("[aria-label='Approve entry']")`, "every draft approved", { timeoutMs: 15_000 });
    await win.shot("re-analysed and approved");
    const after = await ofClient("ACME AS");
    expect(after.filter((e) => e.status === "exported").map((e) => e.id)).toEqual(billed.map((e) => e.id));
    expect(after.filter((e) => e.status === "approved" && e.billable)).toEqual([]);

    await newInvoice();
    await win.until(`return document.body.innerText.includes("No approved billable hours for ACME AS in the period")`, "the editor to find no hours");
    expect(await win.session.findAll("input[aria-label='Line description']")).toHaveLength(0);
    await shotAtBothSizes(win, "second invoice finds nothing");
  });
});
