// The captured activity in headless Chromium: the sample day's timeline and breakdown
// render in a real browser, and the render time of a normal and a worst-case day is
// printed (never asserted: CI machines vary).
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { chromium, type BrowserContext, type Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { build } from "vite";
import type { RenderReport } from "./activityHarness";

const ROOT = resolve(__dirname, "../..");
const ORIGIN = "http://activity.test";
const PAGE = '<!doctype html><meta charset="utf-8"><div id="host"></div><script src="/activity.js"></script>';

let outDir: string;
let userDir: string;
let browser: BrowserContext;
let page: Page;

beforeAll(async () => {
  outDir = await mkdtemp(join(tmpdir(), "pelmor-activity-"));
  await build({
    configFile: false,
    root: ROOT,
    logLevel: "error",
    // Under the test runner NODE_ENV is "test", which would pick the development JSX transform.
    oxc: { jsx: { runtime: "automatic", development: false } },
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      outDir,
      emptyOutDir: true,
      target: "es2022",
      lib: { entry: join(ROOT, "tests/e2e/activityHarness.tsx"), formats: ["iife"], name: "activity", fileName: () => "activity.js" },
    },
  });
  userDir = await mkdtemp(join(tmpdir(), "pelmor-chromium-"));
  browser = await chromium.launchPersistentContext(userDir, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
    ],
  });
  page = await browser.newPage();
  // A routed origin instead of a server: the page needs an origin of its own for storage.
  const script = await readFile(join(outDir, "activity.js"));
  await page.route(`${ORIGIN}/**`, (route) =>
    route.request().url().endsWith("/activity.js")
      ? route.fulfill({ contentType: "text/javascript", body: script })
      : route.fulfill({ contentType: "text/html", body: PAGE }),
  );
  await page.goto(`${ORIGIN}/`);
  await page.waitForFunction(() => typeof window.renderDay === "function");
});

afterAll(async () => {
  await browser?.close();
  await rm(outDir, { recursive: true, force: true });
  await rm(userDir, { recursive: true, force: true });
});

const renderDay = (kind: "sample" | "worst"): Promise<RenderReport> => page.evaluate((k) => window.renderDay(k), kind);

function print(label: string, r: RenderReport): void {
  console.log(
    `${label}: ${r.spans} spans → ${r.blocks} blocks (${r.buildMs.toFixed(1)} ms); ` +
      `timeline and breakdown rendered in ${r.renderMs.toFixed(1)} ms`,
  );
}

describe("activity in the browser", () => {
  it("draws every block of the sample day and lists its applications", async () => {
    const report = await renderDay("sample");
    print("sample day, first render (cold)", report);
    print("sample day, again", await renderDay("sample"));
    expect(report.blocks).toBeGreaterThan(10);
    expect(report.drawnBlocks).toBe(report.blocks);
    expect(report.breakdownRows).toBeGreaterThan(2);
  });

  it("renders a worst-case day of 17,280 spans", async () => {
    const report = await renderDay("worst");
    print("worst-case day", report);
    expect(report.spans).toBe(17_280);
    expect(report.drawnBlocks).toBeGreaterThan(0);
    expect(report.breakdownRows).toBe(3);
  });
});
