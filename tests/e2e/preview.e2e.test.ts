// The built interface in a plain browser: browser storage, the one-time sample-day
// seed, and the navigation rail.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openApp, type OpenApp } from "./support/app";

let app: OpenApp;
let page: Page;

const stored = (name: string) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? "null") as unknown, `pelmor.${name}`);

beforeAll(async () => {
  app = await openApp();
  page = app.page;
});

afterAll(async () => {
  await app?.close();
});

describe("the built page", () => {
  it("is English UTF-8 titled Pelmor, loads its script before its stylesheet, and holds only the root", async () => {
    const html = await (await fetch(app.server.url)).text();
    expect(html).toMatch(/<html lang="en">/);
    expect(html).toMatch(/<meta charset="UTF-8" \/>/);
    expect(html).toContain('<meta name="viewport" content="width=device-width, initial-scale=1.0" />');
    expect(html).toContain("<title>Pelmor</title>");
    const head = html.slice(html.indexOf("<head>"), html.indexOf("</head>"));
    const tags = [...head.matchAll(/<(script|link)\b[^>]*>/g)].map((m) => m[0]);
    expect(tags).toHaveLength(2);
    expect(tags[0]).toMatch(/^<script type="module" crossorigin src="[^"]+\.js">$/);
    expect(tags[1]).toMatch(/^<link rel="stylesheet" crossorigin href="[^"]+\.css">$/);
    expect(html.slice(html.indexOf("<body>") + 6, html.indexOf("</body>")).trim()).toBe('<div id="root"></div>');
  });
});

describe("the browser preview", () => {
  it("seeds today with the sample day and its projects once, not again on reload", async () => {
    await expect.poll(() => stored("spans.seq")).toBe(86);
    expect((await stored("settings")) as Record<string, string>).toMatchObject({ demo_seeded: "1" });
    expect(((await stored("projects")) as { name: string }[]).map((p) => p.name)).toEqual([
      "ACME Portal",
      "Nordlys Brand Site",
      "Internal Admin",
    ]);
    await page.reload();
    await page.getByRole("navigation", { name: "Main" }).waitFor();
    await page.waitForTimeout(300);
    expect(await stored("spans.seq")).toBe(86);
    expect(await stored("projects.seq")).toBe(3);
  });

  it("shows the demo status, navigates with the rail and never scrolls the page", async () => {
    const status = page.getByRole("button", { name: "Demo mode — run the desktop app to capture your real day" });
    await expect.poll(() => status.isDisabled()).toBe(true);
    for (const label of ["Projects", "Invoices", "Settings", "Today"]) {
      await page.getByRole("button", { name: label, exact: true }).click();
      await expect
        .poll(() => page.getByRole("button", { name: label, exact: true }).getAttribute("aria-current"))
        .toBe("page");
    }
    const overflow = await page.evaluate(() => ({
      body: getComputedStyle(document.body).overflow,
      scrolls: document.documentElement.scrollHeight > window.innerHeight,
      shell: document.body.dataset.shell ?? null,
    }));
    expect(overflow).toEqual({ body: "hidden", scrolls: false, shell: null });
    expect(app.browser.pageErrors).toEqual([]);
  });

  it("keeps Settings and the status button at the bottom of the rail and the rest at the top, at any height", async () => {
    for (const height of [600, 900]) {
      await page.setViewportSize({ width: 1100, height });
      const box = async (name: string) => (await page.getByRole("button", { name, exact: true }).boundingBox())!;
      const [today, invoices, settings] = [await box("Today"), await box("Invoices"), await box("Settings")];
      const status = (await page.getByRole("button", { name: /^Demo mode/ }).boundingBox())!;
      expect(today.y).toBeLessThan(70);
      expect(invoices.y + invoices.height).toBeLessThan(210);
      expect(status.y + status.height).toBeGreaterThan(height - 20);
      expect(settings.y + settings.height).toBeLessThanOrEqual(status.y);
      expect(settings.y).toBeGreaterThan(height - 110);
    }
    await page.setViewportSize({ width: 1100, height: 720 });
  });

  it("shows a toast at the bottom centre for five seconds", async () => {
    await page.getByRole("button", { name: "Today", exact: true }).click();
    const analyze = page.getByRole("button", { name: "Analyze day" });
    await expect.poll(() => analyze.isEnabled()).toBe(true);
    await analyze.click();
    const toast = page.getByRole("status").filter({ hasText: "Drafted with rules" });
    await toast.waitFor();
    expect(await toast.textContent()).toBe("Drafted with rules — add a Claude API key in Settings for AI analysis.");
    const box = (await toast.boundingBox())!;
    expect(Math.abs(box.x + box.width / 2 - 1100 / 2)).toBeLessThan(2);
    expect(await toast.evaluate((el) => [getComputedStyle(el).position, getComputedStyle(el).bottom])).toEqual([
      "fixed",
      "20px",
    ]);
    const shown = Date.now();
    await toast.waitFor({ state: "detached", timeout: 8000 });
    expect(Date.now() - shown).toBeGreaterThan(4000);
  });
});
