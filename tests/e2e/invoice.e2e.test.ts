// From approved hours to a PDF: the sample day is analysed by the rules and
// approved, an invoice is drawn up for one client, its PDF is read back with
// poppler, and the billed entries read exported afterwards.
import { execFileSync } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Entry, Invoice } from "../../ui/store/types";
import { openApp, type OpenApp } from "./support/app";

let app: OpenApp;
let page: Page;
let dir: string;

const stored = <T>(name: string) => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? "[]") as unknown, `pelmor.${name}`) as Promise<T>;

beforeAll(async () => {
  dir = await mkdtemp(join(tmpdir(), "pelmor-invoice-e2e-"));
  app = await openApp();
  page = app.page;
  await page.getByRole("heading", { name: "Today" }).waitFor();
});

afterAll(async () => {
  await app?.close();
  await rm(dir, { recursive: true, force: true });
});

describe("invoicing in the browser preview", () => {
  it("bills the approved hours of one client, downloads the PDF and marks those entries exported", async () => {
    const analyze = page.getByRole("button", { name: "Analyze day" });
    await expect.poll(() => analyze.isEnabled()).toBe(true);
    await analyze.click();
    await page.getByRole("button", { name: "Approve all" }).click();
    await expect.poll(async () => (await stored<Entry[]>("entries")).filter((e) => e.status === "approved").length).toBeGreaterThan(1);
    const approved = (await stored<Entry[]>("entries")).filter((e) => e.status === "approved" && e.client === "ACME AS");
    expect(approved.length).toBeGreaterThan(0);

    await page.getByRole("button", { name: "Invoices" }).click();
    await page.getByText("No invoices yet").waitFor();
    await page.getByRole("button", { name: "New invoice" }).click();
    const editor = page.getByRole("dialog", { name: "New invoice" });
    expect(await editor.getByLabel("Client", { exact: true }).inputValue()).toBe("ACME AS");
    await editor.getByText(`from ${approved.length} approved ${approved.length === 1 ? "entry" : "entries"}`, { exact: false }).waitFor();
    await expect.poll(() => editor.getByLabel("Line description").count()).toBe(approved.length);

    const download = page.waitForEvent("download");
    await editor.getByRole("button", { name: "Create & save PDF" }).click();
    const file = join(dir, (await download).suggestedFilename());
    await (await download).saveAs(file);
    await editor.getByText("Invoice #1001 created").waitFor();
    await editor.getByText("The PDF was downloaded.").waitFor();
    expect(file).toMatch(/faktura-1001-ACME-AS\.pdf$/);

    expect(execFileSync("pdfinfo", [file], { encoding: "utf8" })).toMatch(/^Title:\s+FAKTURA 1001$/m);
    const text = execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" });
    expect(text).toContain("ACME AS");
    expect(text).toContain("Merk betalingen med fakturanummer: 1001");

    const entries = await stored<Entry[]>("entries");
    for (const e of approved) expect(entries.find((x) => x.id === e.id)?.status).toBe("exported");
    expect(entries.filter((e) => e.status === "approved" && e.client !== "ACME AS").length).toBeGreaterThan(0);

    await editor.getByRole("button", { name: "Done" }).click();
    const row = page.getByTitle("Edit invoice");
    await row.getByText("ACME AS").waitFor();
    const [invoice] = await stored<Invoice[]>("invoices");
    expect(invoice).toMatchObject({ number: 1001, client: "ACME AS", status: "draft" });
    await row.getByRole("button", { name: "Draft" }).click();
    await page.getByRole("menuitemradio", { name: "Sent" }).click();
    await row.getByRole("button", { name: "Sent" }).waitFor();
    expect(app.browser.pageErrors).toEqual([]);
  });

  it("takes a rate and hours with a decimal point or comma as typed, the rate's step of 50 notwithstanding", async () => {
    await page.getByTitle("Edit invoice").click();
    const editor = page.getByRole("dialog", { name: "Edit invoice" });
    const rate = editor.getByLabel("Hourly rate").first();
    const hours = editor.getByLabel("Hours").first();
    const amount = async () => (await rate.locator("xpath=following-sibling::span[1]").textContent())?.replace(/\s/g, " ");
    await rate.fill("");
    await rate.pressSequentially("95.5");
    expect(await rate.inputValue()).toBe("95.5");
    // The comma is the decimal point: never dropped with the keys after it kept (955).
    await rate.fill("");
    await rate.pressSequentially("95,5");
    await hours.fill("");
    await hours.pressSequentially("1,5");
    expect([await rate.inputValue(), await hours.inputValue()]).toEqual(["95.5", "1.5"]);
    expect(await amount()).toBe("143,25 kr");
    await editor.getByRole("button", { name: "Save changes" }).click();
    await editor.waitFor({ state: "detached" });
    const [invoice] = await stored<Invoice[]>("invoices");
    expect(JSON.parse(invoice!.lines)[0]).toMatchObject({ hours: 1.5, rate: 95.5, amount: 143.25 });
    expect(app.browser.pageErrors).toEqual([]);
  });
});
