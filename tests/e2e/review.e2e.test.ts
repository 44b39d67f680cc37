// The main road: the sample day is analysed by the rules, one entry is approved and
// exported as CSV, the clipboard holds exactly that entry, and the entry reads exported
// afterwards. Once in the browser preview (Chromium), once in the real desktop shell
// under its own Xvfb, driven by pointer and keyboard and read back with xclip.
import { execFile, spawn, type ChildProcess } from "node:child_process";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { promisify } from "node:util";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { SAMPLE_PROJECTS, sampleDaySpans } from "../../ui/capture/sampleDay";
import { todayKey } from "../../ui/shell/format";
import type { Entry } from "../../ui/store/types";
import { launchChromium, type Browser } from "./support/browser";
import { BRIDGE_SERVER, DIST_DIR, REPO_ROOT, requireBuilt } from "./support/paths";
import { serveStatic, type StaticServer } from "./support/staticServer";

const run = promisify(execFile);

let server: StaticServer;
let browser: Browser;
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

    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(csvOfOne(entry));

    await first.getByRole("button", { name: "Exported — click to undo" }).waitFor();
    const after = await storedEntries();
    expect(after.find((e) => e.id === entry.id)?.status).toBe("exported");
    expect(after.filter((e) => e.status === "exported")).toHaveLength(1);
    expect(browser.pageErrors).toEqual([]);
  });
});

// ---- the desktop shell ----

const PELMOR = join(REPO_ROOT, "build/bin/pelmor");

/** Resolves with the first line of a child's output that matches, or fails when it ends first. */
function lineFrom(child: ChildProcess, match: RegExp, what: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    child.once("exit", (code) => reject(new Error(`${what} ended (${code}) before it was ready`)));
    lines.on("line", (line) => {
      if (match.test(line)) resolve(line);
    });
  });
}

async function stop(child: ChildProcess, group = false): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((done) => child.once("exit", done));
  if (group && child.pid) process.kill(-child.pid, "SIGTERM");
  else child.kill("SIGTERM");
  await exited;
}

/** The real core on the shell's database file, to seed the day and read it back. */
async function coreOn(dbPath: string) {
  const child = spawn(BRIDGE_SERVER, ["--db", dbPath], { stdio: ["ignore", "pipe", "inherit"] });
  const port = Number(await lineFrom(child, /^\d+$/, "bridge-server"));
  const invoke = async <T>(cmd: string, args: Record<string, unknown>): Promise<T> => {
    const res = await fetch(`http://127.0.0.1:${port}/invoke`, { method: "POST", body: JSON.stringify({ cmd, args }) });
    const reply = (await res.json()) as { ok: T } | { err: string };
    if ("err" in reply) throw new Error(`${cmd}: ${reply.err}`);
    return reply.ok;
  };
  return { invoke, close: () => stop(child) };
}

describe("reviewing a day in the desktop shell", () => {
  // Undone in reverse order: the application, the display, the core, the folder.
  const cleanups: (() => Promise<void>)[] = [];

  afterAll(async () => {
    for (const cleanup of cleanups.reverse()) await cleanup();
  });

  it("analyses by rules, approves an entry and copies it as CSV to the X clipboard, marking it exported", async () => {
    requireBuilt(PELMOR, "build the core (cmake --build build)");
    requireBuilt(BRIDGE_SERVER, "build the core (cmake --build build)");
    const home = await mkdtemp(join(tmpdir(), "pelmor-shell-road-"));
    cleanups.push(() => rm(home, { recursive: true, force: true }));
    const dbPath = join(home, ".local/share/com.torqa.pelmor/pelmor.db");
    await mkdir(dirname(dbPath), { recursive: true });
    const today = todayKey();
    const core = await coreOn(dbPath);
    cleanups.push(core.close);
    for (const project of SAMPLE_PROJECTS) await core.invoke("upsert_project", { project });
    await core.invoke("insert_spans", { spans: sampleDaySpans(today) });
    const entries = () => core.invoke<Entry[]>("entries_for_date", { date: today });

    const xvfb = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"], { stdio: ["ignore", "pipe", "ignore"] });
    cleanups.push(() => stop(xvfb));
    const display = `:${(await lineFrom(xvfb, /^\d+$/, "Xvfb")).trim()}`;
    const env: NodeJS.ProcessEnv = { PATH: process.env.PATH ?? "/usr/bin:/bin", HOME: home, DISPLAY: display };
    if (process.env.TZ) env.TZ = process.env.TZ;
    const app = spawn("dbus-run-session", ["--", PELMOR, "--smoke-test"], { env, detached: true, stdio: ["ignore", "pipe", "ignore"] });
    cleanups.push(() => stop(app, true));
    await lineFrom(app, /^smoke-probe /, "pelmor");
    // Progress is seen through the core; the page draws it a moment later. The probe
    // answers once the page has loaded; the day is read and drawn after that.
    const settle = (ms: number) => new Promise((done) => setTimeout(done, ms));
    await settle(4000);

    const xdo = async (...args: string[]) => (await run("xdotool", args, { env })).stdout.trim();
    const win = (await xdo("search", "--sync", "--onlyvisible", "--name", "^Pelmor$")).split("\n")[0];
    await xdo("windowfocus", "--sync", win);
    // Pointer presses on two captions that are not controls set where keyboard focus
    // moves from; the positions are those of the 1100 × 720 window's layout.
    const fromCapturedActivity = () => xdo("mousemove", "--window", win, "100", "75", "click", "1");
    const fromTimeEntries = () => xdo("mousemove", "--window", win, "445", "79", "click", "1");
    const keys = (...k: string[]) => xdo("key", "--delay", "120", ...k);

    // The Analyze button is the header's last stop before the activity column.
    await fromCapturedActivity();
    await keys("shift+Tab", "Return");
    await expect.poll(async () => (await entries()).filter((e) => e.status === "suggested").length, { timeout: 15_000 }).toBeGreaterThan(1);
    await settle(1500);

    // "Approve all", "Export", then the first row's "Approve entry".
    await fromTimeEntries();
    await keys("Tab", "Tab", "Tab", "Return");
    await expect.poll(async () => (await entries()).filter((e) => e.status === "approved").length, { timeout: 10_000 }).toBe(1);
    const entry = (await entries()).find((e) => e.status === "approved") as Entry;
    await settle(1500);

    // "Export"; the dialog focuses Close, then three tabs, "Approved only" and "Copy to clipboard".
    await fromTimeEntries();
    await keys("Tab", "Tab", "Return");
    await keys("Tab", "Tab", "Tab", "Tab", "Tab", "Return");
    await expect.poll(async () => (await entries()).find((e) => e.id === entry.id)?.status, { timeout: 10_000 }).toBe("exported");

    expect((await run("xclip", ["-o", "-selection", "clipboard"], { env })).stdout).toBe(csvOfOne(entry));
    expect((await entries()).filter((e) => e.status === "exported")).toHaveLength(1);
  });
});
