// The language-model drafter built for the browser, run in headless Chromium against
// the fake services on 127.0.0.1: the bundle loads, the cross-origin calls pass, and
// partial drafts reach the page while the answer is still streaming.
import { createServer, type Server } from "node:http";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import { chromium, type BrowserContext, type Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { build } from "vite";
import { startScriptedServer, type ScriptedServer } from "../fakes/scriptedServer";
import { anthropicStream } from "../fakes/anthropicWire";
import { gatewayStream } from "../fakes/gatewayWire";

const ROOT = resolve(__dirname, "../..");
const PAGE = `<!doctype html><meta charset="utf-8"><script type="module">
  import { draftWithAi } from "./drafter.js";
  window.draftWithAi = draftWithAi;
  document.title = "ready";
</script>`;

let outDir: string;
let pages: Server;
let pagesOrigin: string;
let browser: BrowserContext;
let userDir: string;

async function serveStatic(dir: string): Promise<Server> {
  const types: Record<string, string> = { ".js": "text/javascript", ".html": "text/html" };
  const server = createServer((req, res) => {
    const path = req.url === "/" ? "/index.html" : (req.url ?? "/");
    if (path === "/index.html") {
      res.writeHead(200, { "content-type": "text/html" });
      res.end(PAGE);
      return;
    }
    readFile(join(dir, path.replace(/\.\.+/g, "")))
      .then((data) => {
        res.writeHead(200, { "content-type": types[extname(path)] ?? "application/octet-stream" });
        res.end(data);
      })
      .catch(() => {
        res.writeHead(404);
        res.end();
      });
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  return server;
}

beforeAll(async () => {
  outDir = await mkdtemp(join(tmpdir(), "pelmor-drafter-"));
  await build({
    configFile: false,
    root: ROOT,
    logLevel: "error",
    build: {
      outDir,
      emptyOutDir: true,
      target: "es2022",
      lib: { entry: join(ROOT, "ui/drafts/aiDrafts.ts"), formats: ["es"], fileName: () => "drafter.js" },
    },
  });
  pages = await serveStatic(outDir);
  pagesOrigin = `http://127.0.0.1:${(pages.address() as AddressInfo).port}`;
  userDir = await mkdtemp(join(tmpdir(), "pelmor-chromium-"));
  browser = await chromium.launchPersistentContext(userDir, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
    ],
  });
});

afterAll(async () => {
  await browser?.close();
  await new Promise((done) => pages?.close(done));
  await rm(outDir, { recursive: true, force: true });
  await rm(userDir, { recursive: true, force: true });
});

let fake: ScriptedServer;
let page: Page;
beforeEach(async () => {
  fake = await startScriptedServer();
  page = await browser.newPage();
  await page.goto(`${pagesOrigin}/`);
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
  });
});
