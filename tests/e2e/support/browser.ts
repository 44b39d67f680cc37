// Debian's Chromium, headless, with a fresh profile per launch (never a downloaded browser).
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type BrowserContext, type Page } from "playwright-core";

export const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export interface Browser {
  context: BrowserContext;
  /** A new page whose script errors are collected in pageErrors. */
  newPage(): Promise<Page>;
  pageErrors: string[];
  close(): Promise<void>;
}

export async function launchChromium(options: { reducedMotion?: boolean } = {}): Promise<Browser> {
  const userDir = await mkdtemp(join(tmpdir(), "pelmor-chromium-"));
  const context = await chromium.launchPersistentContext(userDir, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: CHROMIUM_ARGS,
    viewport: { width: 1100, height: 720 },
    reducedMotion: options.reducedMotion ? "reduce" : "no-preference",
  });
  const pageErrors: string[] = [];
  return {
    context,
    pageErrors,
    async newPage() {
      const page = await context.newPage();
      page.on("pageerror", (e) => pageErrors.push(e.message));
      return page;
    },
    async close() {
      await context.close();
      await rm(userDir, { recursive: true, force: true });
    },
  };
}
