// The interface against the real core: a stand-in for the shell's injected object
// forwards every command to build/bin/bridge-server, so that both sides are held to
// one contract. A missing binary fails clearly (PELMOR_BRIDGE_SERVER names another build).
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium, type Browser } from "./support/browser";
import { startBridgeServer, type BridgeServer } from "./support/bridgeServer";
import { bundleScript } from "./support/harness";
import { DIST_DIR, requireBuilt } from "./support/paths";
import { installShellStandIn, readStandIn } from "./support/shellStandIn";
import { serveStatic, type StaticServer } from "./support/staticServer";
import type { IpcBackend } from "../../ui/kit/ipcBackend";

let core: BridgeServer;
let web: StaticServer;
let browser: Browser;
let saveDir: string;

beforeAll(async () => {
  requireBuilt(join(DIST_DIR, "index.html"), "build the interface (npm run build)");
  core = await startBridgeServer();
  web = await serveStatic(DIST_DIR, { "/harness.html": "<!doctype html><title>harness</title>" });
  browser = await launchChromium();
  saveDir = await mkdtemp(join(tmpdir(), "pelmor-save-"));
});

afterAll(async () => {
  await browser?.close();
  await web?.close();
  await core?.close();
  if (saveDir) await rm(saveDir, { recursive: true, force: true });
});

/** A page on our loopback origin with the stand-in and the Backend client loaded. */
async function harnessPage(savePath: string | null): Promise<Page> {
  const page = await browser.newPage();
  await installShellStandIn(page, { core, savePath });
  await page.goto(`${web.url}harness.html`);
  await page.addScriptTag({ content: await bundleScript(join(__dirname, "support/ipcHarness.ts")) });
  return page;
}

/** Runs fn(backend) in the page; a rejection comes back as { rejected: value }. */
function inPage<T>(page: Page, fn: (b: IpcBackend) => Promise<T>): Promise<T | { rejected: unknown }> {
  return page.evaluate(
    async (source) => {
      const run = new Function("b", `return (${source})(b);`) as (b: unknown) => Promise<unknown>;
      try {
        return await run(window.__ipc);
      } catch (e) {
        return { rejected: e instanceof Error ? `Error: ${e.message}` : e };
      }
    },
    fn.toString(),
  ) as Promise<T | { rejected: unknown }>;
}

describe("the interface against the real core", () => {
  it("makes one round trip for every group of Backend operations", async () => {
    const page = await harnessPage(join(saveDir, "Invoice 1001.pdf"));

    const spans = await inPage(page, async (b) => {
      await b.insertSpans([
        { start_ts: 1000, end_ts: 1300, app: "Code", title: "a.ts", idle: false },
        { start_ts: 1300, end_ts: 1600, app: "Away", title: "", idle: true },
      ]);
      const before = await b.getSpans(0, 5000);
      await b.clearSpans(1200, 5000);
      return { before, after: await b.getSpans(0, 5000) };
    });
    expect(spans).toMatchObject({
      before: [{ app: "Code", start_ts: 1000, idle: false }, { app: "Away", idle: true }],
      after: [{ app: "Code", start_ts: 1000, end_ts: 1200 }],
    });

    const entries = await inPage(page, async (b) => {
      const base = {
        date: "2024-05-14", start_ts: 1000, end_ts: 2800, minutes: 30, project: "ACME", client: "ACME AS",
        description: "Checkout", billable: true, confidence: 0.9, status: "suggested" as const,
        source: "rules" as const, evidence: ["Code · a.ts"],
      };
      const id = await b.upsertEntry(base);
      await b.setEntryStatus(id, "approved");
      const stored = await b.replaceSuggestions("2024-05-14", [{ ...base, description: "Draft" }]);
      const listed = await b.entriesForDate("2024-05-14");
      await b.deleteEntry(id);
      return { id, stored, listed, left: await b.entriesForDate("2024-05-14") };
    });
    expect(entries).toMatchObject({
      listed: [{ status: "approved", evidence: ["Code · a.ts"] }, { status: "suggested", description: "Draft" }],
      left: [{ description: "Draft" }],
    });

    const analysed = await inPage(page, async (b) => {
      const base = {
        date: "2024-06-03", start_ts: null, end_ts: null, minutes: 60, project: "ACME", client: "ACME AS",
        description: "Approved before", billable: true, confidence: 1, status: "approved" as const,
        source: "rules" as const, evidence: [],
      };
      const approved = await b.upsertEntry(base);
      const exported = await b.upsertEntry({ ...base, description: "Billed before", status: "exported" });
      const refused = await b.storeAnalysis("2024-06-03", [base], [approved, exported], []).catch((e: unknown) => String(e));
      const stored = await b.storeAnalysis("2024-06-03", [{ ...base, description: "Drafted again" }], [approved], [exported]);
      return { refused, stored, left: await b.entriesForDate("2024-06-03") };
    });
    expect(analysed).toMatchObject({
      refused: "this day's approved or exported entries changed during the analysis; analyze the day again",
      stored: [{ description: "Drafted again", status: "suggested" }],
      left: [
        { description: "Billed before", status: "exported" },
        { description: "Drafted again", status: "suggested" },
      ],
    });
    expect((analysed as { left: unknown[] }).left).toHaveLength(2);

    const projects = await inPage(page, async (b) => {
      const id = await b.upsertProject({
        name: "ACME Portal", client: "ACME AS", color: "#8b96ff", keywords: "acme", billable: true, min_minutes: 30, rate: 1450,
      });
      const listed = await b.listProjects();
      await b.deleteProject(id);
      return { listed, left: await b.listProjects() };
    });
    expect(projects).toMatchObject({ listed: [{ name: "ACME Portal", min_minutes: 30, rate: 1450 }], left: [] });

    const settings = await inPage(page, async (b) => {
      await b.setSetting("rounding_minutes", "15");
      const status = await b.trackingStatus();
      await b.setPaused(true);
      return { settings: await b.getSettings(), before: status.paused, after: (await b.trackingStatus()).paused };
    });
    expect(settings).toMatchObject({ settings: { rounding_minutes: "15" }, before: false, after: true });

    const invoices = await inPage(page, async (b) => {
      const invoice = {
        number: 1001, client: "ACME AS", bill_to: "ACME AS\nOslo", issue_date: "2024-05-14", due_date: "2024-05-28",
        currency: "NOK", vat_rate: 25, lines: "[]", subtotal: 1000, vat: 250, total: 1250, status: "draft" as const,
      };
      const id = await b.insertInvoice(invoice);
      await b.updateInvoice({ ...invoice, id, client: "ACME" });
      await b.setInvoiceStatus(id, "sent");
      const listed = await b.listInvoices();
      await b.deleteInvoice(id);
      return { listed, left: await b.listInvoices() };
    });
    expect(invoices).toMatchObject({ listed: [{ number: 1001, client: "ACME", status: "sent" }], left: [] });

    const created = await inPage(page, async (b) => {
      const invoice = {
        number: 2001, client: "ACME AS", bill_to: "", issue_date: "2024-05-31", due_date: "2024-06-14",
        currency: "NOK", vat_rate: 25, lines: "[]", subtotal: 100.1, vat: 25.03, total: 125.13, status: "draft" as const,
      };
      const entry = await b.upsertEntry({
        date: "2024-05-30", start_ts: null, end_ts: null, minutes: 60, project: "ACME", client: "ACME AS",
        description: "Billed", billable: true, confidence: 1, status: "approved", source: "rules", evidence: [],
      });
      await b.createInvoice(invoice, [entry]);
      const refused = await b.createInvoice(invoice, [entry]).then(() => "stored twice", (e: unknown) => e);
      const billedAgain = await b.createInvoice({ ...invoice, number: 2002 }, [entry]).then(() => "billed twice", (e: unknown) => e);
      return {
        refused,
        billedAgain,
        numbers: (await b.listInvoices()).map((i) => i.number),
        status: (await b.entriesForDate("2024-05-30"))[0]?.status,
        next: (await b.getSettings()).invoice_next_number,
      };
    });
    expect(created).toEqual({
      refused: "invoice number 2001 is already in use",
      billedAgain: `entries no longer approved: ${await inPage(page, async (b) => (await b.entriesForDate("2024-05-30"))[0]?.id)}`,
      numbers: [2001],
      status: "exported",
      next: "2002",
    });

    const services = await inPage(page, async (b) => {
      await b.copyText("a,b\n1,2");
      const saved = await b.savePdf("Invoice 1001.pdf", btoa("%PDF-1.4 test"));
      await b.openPath(saved ?? "");
      await b.revealPath(saved ?? "");
      return {
        saved,
        permission: await b.screenPermission(),
        icon: await b.appIcon("No Such Application"),
      };
    });
    expect(services).toMatchObject({ saved: join(saveDir, "Invoice 1001.pdf"), icon: null });
    expect(["granted", "denied"]).toContain((services as { permission: string }).permission);
    expect(await readFile(join(saveDir, "Invoice 1001.pdf"), "utf8")).toBe("%PDF-1.4 test");
    const record = await readStandIn(page);
    expect(record.clipboard).toEqual(["a,b\n1,2"]);
    expect(record.components.map((c) => c.cmd)).toEqual([
      "clipboard:write_text",
      "dialog:save",
      "opener:open_path",
      "opener:reveal_path",
    ]);
    expect(record.components[3]!.args).toEqual({ paths: [join(saveDir, "Invoice 1001.pdf")] });
  });

  it("rejects with the core's own error texts, as plain text", async () => {
    const page = await harnessPage(null);
    const results = await inPage(page, async (b) => {
      const attempt = (p: Promise<unknown>) => p.then(() => "resolved", (e: unknown) => e);
      return {
        noId: await attempt(
          b.updateInvoice({
            number: 1, client: "A", bill_to: "A", issue_date: "2024-05-14", due_date: "2024-05-28", currency: "NOK",
            vat_rate: 25, lines: "[]", subtotal: 0, vat: 0, total: 0, status: "draft",
          }),
        ),
        badArg: await attempt(b.deleteEntry("x" as never)),
        cancelled: await b.savePdf("x.pdf", "QQ=="),
      };
    });
    expect(results).toMatchObject({ noId: "cannot update an invoice without an id", cancelled: null });
    expect((results as { badArg: string }).badArg).toMatch(/^invalid args `id` for command `delete_entry`: /);
  });

  it("runs the built interface in the shell mode: shell marker, live status and pause through the core", async () => {
    const page = await browser.newPage();
    await installShellStandIn(page, { core });
    await core.invoke("set_paused", { paused: false });
    // Past first-run onboarding, whose layer would cover the rail.
    await core.invoke("set_setting", { key: "onboarded", value: "1" });
    await page.goto(web.url);
    const recording = page.getByRole("button", { name: /^Recording — click to pause/ });
    await recording.waitFor();
    expect(await page.evaluate(() => document.body.dataset.shell)).toBe("pelmor");
    // On hover the pulsing dot fades out and the pause icon fades in.
    await recording.hover();
    const shownOpacity = (selector: string) =>
      page.evaluate((sel) => {
        let opacity = 1;
        for (let el = document.querySelector(sel); el && el.tagName !== "BUTTON"; el = el.parentElement) {
          opacity *= Number(getComputedStyle(el).opacity);
        }
        return opacity;
      }, selector);
    await expect.poll(() => shownOpacity('[data-testid="status-dot"]')).toBe(0);
    await expect.poll(() => shownOpacity('button[aria-label^="Recording"] svg')).toBe(1);
    await recording.click();
    await page.getByRole("button", { name: "Paused — click to resume" }).waitFor();
    expect(await core.invoke("tracking_status")).toMatchObject({ ok: { paused: true } });
    expect(await page.evaluate(() => localStorage.length)).toBe(0);
  });
});
