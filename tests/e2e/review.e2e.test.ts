// The main road in the browser preview: the seeded sample day is analysed by the rules,
// one entry is approved and exported as CSV, the clipboard holds exactly that entry,
// and the entry reads exported afterwards.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { join } from "node:path";
import type { Entry } from "../../ui/store/types";
import { launchChromium, type Browser } from "./support/browser";
import { DIST_DIR, requireBuilt } from "./support/paths";
import { serveStatic, type StaticServer } from "./support/staticServer";

let server: StaticServer;
let browser: Browser;
let page: Page;

const storedEntries = () => page.evaluate(() => JSON.parse(localStorage.getItem("pelmor.entries") ?? "[]") as Entry[]);

beforeAll(async () => {
  requireBuilt(join(DIST_DIR, "index.html"), "build the interface (npm run build)");
  server = await serveStatic(DIST_DIR);
  browser = await launchChromium();
  await browser.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
  page = await browser.newPage();
  await page.goto(server.url);
  await page.getByRole("heading", { name: "Today" }).waitFor();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("reviewing a day in the browser preview", () => {
  it("analyses by rules, approves an entry and copies it as CSV, marking it exported", async () => {
    const analyze = page.getByRole("button", { name: "Analyze day" });
    await expect.poll(() => analyze.isEnabled()).toBe(true);
    await analyze.click();
    await page.getByText("Drafted with rules — add a Claude API key in Settings for AI analysis.").waitFor();

    const rows = page.getByTestId("entry-row");
    await expect.poll(() => rows.count()).toBeGreaterThan(1);
    await expect.poll(() => page.getByRole("button", { name: "Re-analyze day" }).isEnabled()).toBe(true);
    const first = rows.first();
    await first.getByRole("button", { name: "Approve entry" }).click();
    await first.getByRole("button", { name: "Approved — click to undo" }).waitFor();

    const approved = (await storedEntries()).filter((e) => e.status === "approved");
    expect(approved).toHaveLength(1);
    const entry = approved[0];

    await page.getByRole("button", { name: "Export" }).click();
    const dialog = page.getByRole("dialog", { name: "Export entries" });
    expect(await dialog.getByLabel("Approved only").isChecked()).toBe(true);
    await dialog.getByText("1 entry", { exact: true }).waitFor();
    await dialog.getByRole("button", { name: "Copy to clipboard" }).click();
    await page.getByText("1 entry (CSV) copied to clipboard.").waitFor();
    await dialog.waitFor({ state: "detached" });

    // Rule descriptions read "HH:MM–HH:MM · apps — contexts" and hold commas, so the
    // field is quoted; the rest are plain names and numbers.
    expect(entry.description).toContain(",");
    expect(entry.description).not.toMatch(/["\r\n]|^[=+\-@\t]/);
    const hours = (entry.minutes / 60).toFixed(2);
    const clipboard = await page.evaluate(() => navigator.clipboard.readText());
    expect(clipboard).toBe(
      `date,project,client,description,hours,billable\n${entry.date},${entry.project},${entry.client},"${entry.description}",${hours},${entry.billable ? "yes" : "no"}`,
    );

    await first.getByRole("button", { name: "Exported — click to undo" }).waitFor();
    const after = await storedEntries();
    expect(after.find((e) => e.id === entry.id)?.status).toBe("exported");
    expect(after.filter((e) => e.status === "exported")).toHaveLength(1);
    expect(browser.pageErrors).toEqual([]);
  });
});
