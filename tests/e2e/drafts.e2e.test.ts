// The language-model drafter built for the browser, run in headless Chromium against
// the fake services on 127.0.0.1: the bundle loads, the cross-origin calls pass, and
// partial drafts reach the page while the answer is still streaming.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { build } from "vite";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startScriptedServer, type ScriptedServer } from "../fakes/scriptedServer";
import { anthropicStream } from "../fakes/anthropicWire";
import { gatewayStream } from "../fakes/gatewayWire";
import { launchChromium, type Browser } from "./support/browser";
import { REPO_ROOT } from "./support/paths";
import { serveStatic, type StaticServer } from "./support/staticServer";

// The drafter as an ES module with its lazily loaded client in a chunk of its own,
// as the page gets it.
const PAGE = `<!doctype html><meta charset="utf-8"><script type="module">
  import { draftWithAi } from "./drafter.js";
  window.draftWithAi = draftWithAi;
  document.title = "ready";
</script>`;

let outDir: string;
let pages: StaticServer;
let browser: Browser;

beforeAll(async () => {
  outDir = await mkdtemp(join(tmpdir(), "pelmor-drafter-"));
  await build({
    configFile: false,
    root: REPO_ROOT,
    logLevel: "error",
    build: {
      outDir,
      emptyOutDir: true,
      target: "es2022",
      lib: { entry: join(REPO_ROOT, "ui/drafts/aiDrafts.ts"), formats: ["es"], fileName: () => "drafter.js" },
    },
  });
  pages = await serveStatic(outDir, { "/drafter.html": PAGE });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await pages?.close();
  await rm(outDir, { recursive: true, force: true });
});

let fake: ScriptedServer;
let page: Page;
beforeEach(async () => {
  fake = await startScriptedServer();
  page = await browser.newPage();
  await page.goto(`${pages.url}drafter.html`);
  await page.waitForFunction(() => document.title === "ready");
});
afterEach(async () => {
  await page.close();
  await fake.close();
});

const at = (h: number, m: number) => new Date(2026, 11, 14, h, m).getTime() / 1000;

function answerText(count: number): string {
  const entries = Array.from({ length: count }, (_, i) => ({
    project: `P${i}`, client: "", description: `Worked on part ${i} of the portal.`, start: "09:00", end: "09:30",
    minutes: 30, billable: true, confidence: 0.8, sources: [0],
  }));
  return JSON.stringify({ entries });
}

interface Report {
  count: number;
  streamDone: boolean;
}

async function draftInPage(keys: { apiKey: string; gatewayKey: string }): Promise<{ reports: Report[]; projects: string[] }> {
  const reports: Report[] = [];
  await page.exposeFunction("reportPartial", (count: number) => {
    reports.push({ count, streamDone: fake.streamsFinished() > 0 });
  });
  const request = {
    ...keys,
    model: "pelmor-ai",
    blocks: [{ start_ts: at(9, 0), end_ts: at(9, 30), seconds: 1800, app: "Code", idle: false, titles: [{ title: "portal", seconds: 1800 }] }],
    projects: [],
    date: "2026-12-14",
    rounding: 6,
  };
  const endpoints = { gateway: `${fake.origin}/v4/ai`, anthropic: `${fake.origin}/v1` };
  const projects = await page.evaluate(
    async ({ request, endpoints }) => {
      type Drafter = (r: unknown, t: unknown) => Promise<{ project: string }[]>;
      const w = window as unknown as { draftWithAi: Drafter; reportPartial: (n: number) => Promise<void> };
      const pending: Promise<void>[] = [];
      const entries = await w.draftWithAi(
        { ...request, onPartial: (partial: unknown[]) => pending.push(w.reportPartial(partial.length)) },
        { endpoints },
      );
      await Promise.all(pending);
      return entries.map((e) => e.project);
    },
    { request, endpoints },
  );
  return { reports, projects };
}

describe("the drafter in a browser", () => {
  it.each([
    ["Anthropic", { apiKey: "sk-ant-e2e", gatewayKey: "" }, () => anthropicStream(answerText(4), { deltaChars: 6, sliceBytes: 96, delayMs: 15 })],
    ["gateway", { apiKey: "", gatewayKey: "gw-e2e" }, () => gatewayStream(answerText(4), { deltaChars: 6, sliceBytes: 96, delayMs: 15 })],
  ])("streams partial drafts from %s before the answer ends", async (_name, keys, reply) => {
    fake.enqueue(reply());
    const { reports, projects } = await draftInPage(keys);
    expect(projects).toEqual(["P0", "P1", "P2", "P3"]);
    expect(reports.map((r) => r.count)).toEqual([1, 2, 3]);
    expect(reports[0].streamDone).toBe(false);
    const [call] = fake.requests;
    if (keys.gatewayKey) expect(call.headers.authorization).toBe("Bearer gw-e2e");
    else expect(call.headers["x-api-key"]).toBe("sk-ant-e2e");
    expect(browser.pageErrors).toEqual([]);
  });
});
