// The main road: the sample day is analysed by the rules, one entry is approved and
// exported as CSV, the clipboard holds exactly that entry, and the entry reads exported
// afterwards. Once in the browser preview (Chromium), once in the real desktop shell
// under its own Xvfb, pressed with the X pointer and read back with xclip.
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { SAMPLE_PROJECTS, sampleDaySpans } from "../../ui/capture/sampleDay";
import { todayKey } from "../../ui/kit/format";
import type { Entry } from "../../ui/store/types";
import { openApp, type OpenApp } from "./support/app";
import { startBridgeServer } from "./support/bridgeServer";
import { startDesktop } from "./support/desktopSession";

let app: OpenApp;
let page: Page;

/**
 * The CSV export of one rule-drafted entry, written out by hand: rule descriptions read
 * "HH:MM–HH:MM · apps — contexts" and hold commas, so that field alone is quoted.
 */
function csvOfOne(entry: Entry): string {
  expect(entry.description).toContain(",");
  expect(`${entry.project}${entry.client}${entry.description}`).not.toMatch(/["\r\n]/);
  const hours = (entry.minutes / 60).toFixed(2);
  return [
    "date,project,client,description,hours,billable",
    `${entry.date},${entry.project},${entry.client},"${entry.description}",${hours},${entry.billable ? "yes" : "no"}`,
  ].join("\n");
}

const storedEntries = () => page.evaluate(() => JSON.parse(localStorage.getItem("pelmor.entries") ?? "[]") as Entry[]);

beforeAll(async () => {
  app = await openApp({ permissions: ["clipboard-read", "clipboard-write"] });
  page = app.page;
  await page.getByRole("heading", { name: "Today" }).waitFor();
});

afterAll(async () => {
  await app?.close();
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

    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(csvOfOne(entry));

    await first.getByRole("button", { name: "Exported — click to undo" }).waitFor();
    const after = await storedEntries();
    expect(after.find((e) => e.id === entry.id)?.status).toBe("exported");
    expect(after.filter((e) => e.status === "exported")).toHaveLength(1);
    expect(app.browser.pageErrors).toEqual([]);
  });
});

// ---- the desktop shell ----

/** The real core on the shell's database file, to seed the day and read it back. */
async function coreOn(dbPath: string) {
  const server = await startBridgeServer({ dbPath });
  const invoke = async <T>(cmd: string, args: Record<string, unknown>): Promise<T> => {
    const reply = await server.invoke<T>(cmd, args);
    if ("err" in reply) throw new Error(`${cmd}: ${reply.err}`);
    return reply.ok;
  };
  return { invoke, close: () => server.close() };
}

describe("reviewing a day in the desktop shell", () => {
  // Undone in reverse order: the application and its display, the core, the folder.
  const cleanups: (() => Promise<void>)[] = [];

  afterAll(async () => {
    for (const cleanup of cleanups.reverse()) await cleanup();
  });

  it("analyses by rules, approves an entry and copies it as CSV to the X clipboard, marking it exported", { timeout: 180_000 }, async () => {
    const home = await mkdtemp(join(tmpdir(), "pelmor-shell-road-"));
    cleanups.push(() => rm(home, { recursive: true, force: true }));
    const dbPath = join(home, ".local/share/com.torqa.pelmor/pelmor.db");
    await mkdir(dirname(dbPath), { recursive: true });
    const today = todayKey();
    const core = await coreOn(dbPath);
    cleanups.push(core.close);
    for (const project of SAMPLE_PROJECTS) await core.invoke("upsert_project", { project });
    await core.invoke("insert_spans", { spans: sampleDaySpans(today) });
    // Past first-run onboarding, whose layer would cover the day.
    await core.invoke("set_setting", { key: "onboarded", value: "1" });
    const entries = () => core.invoke<Entry[]>("entries_for_date", { date: today });
    const withStatus = async (status: Entry["status"]) => (await entries()).filter((e) => e.status === status);

    const desktop = await startDesktop(home);
    cleanups.push(desktop.close);
    const button = "push button";

    // Enabled once the page has drawn the seeded day (no tracked time keeps it disabled).
    await desktop.click(button, "Analyze day", { states: ["enabled"], timeoutSecs: 60 });
    await expect.poll(async () => (await withStatus("suggested")).length, { timeout: 30_000 }).toBeGreaterThan(1);

    await desktop.click(button, "Approve entry", { nth: 0 });
    await expect.poll(async () => (await withStatus("approved")).length, { timeout: 30_000 }).toBe(1);
    const [entry] = await withStatus("approved");
    // The reloaded row: the export dialog then opens on the day as stored.
    await desktop.find(button, "Approved — click to undo");

    await desktop.click(button, "Export");
    await desktop.find("dialog", "Export entries");
    await desktop.find("check box", "Approved only", { states: ["checked"] });
    await desktop.click(button, "Copy to clipboard", { states: ["enabled"] });
    await expect.poll(async () => (await entries()).find((e) => e.id === entry.id)?.status, { timeout: 30_000 }).toBe("exported");

    expect(await desktop.clipboardWhen(csvOfOne(entry))).toBe(csvOfOne(entry));
    await desktop.find(button, "Exported — click to undo");
    expect(await withStatus("exported")).toHaveLength(1);
  });
});
