// The captured activity in headless Chromium: the sample day's timeline and breakdown
// render in a real browser, and the render time of a normal and a worst-case day is
// printed (never asserted: CI machines vary). Then the built interface itself: the
// seeded sample day on the timeline, and the projects view listing, creating, editing
// and deleting projects.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { join } from "node:path";
import type { RenderReport } from "./activityHarness";
import { buildBlocks } from "../../ui/capture/blocks";
import { SAMPLE_PROJECTS, sampleDaySpans } from "../../ui/capture/sampleDay";
import { todayKey } from "../../ui/kit/format";
import { DIST_DIR, requireBuilt } from "./support/paths";
import { launchChromium, type Browser } from "./support/browser";
import { bundleScript } from "./support/harness";
import { serveStatic, type StaticServer } from "./support/staticServer";

let server: StaticServer;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  const script = await bundleScript(join(__dirname, "activityHarness.tsx"));
  // Served from a loopback origin: the page needs one of its own for browser storage.
  server = await serveStatic(__dirname, {
    "/activity.html": '<!doctype html><meta charset="utf-8"><div id="host"></div><script src="/activity.js"></script>',
    "/activity.js": script,
  });
  browser = await launchChromium();
  page = await browser.newPage();
  await page.goto(`${server.url}activity.html`);
  await page.waitForFunction(() => typeof window.renderDay === "function");
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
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
    expect(browser.pageErrors).toEqual([]);
  });

  it("renders a worst-case day of 17,280 spans", async () => {
    const report = await renderDay("worst");
    print("worst-case day", report);
    expect(report.spans).toBe(17_280);
    expect(report.drawnBlocks).toBeGreaterThan(0);
    expect(report.breakdownRows).toBe(3);
  });
});

describe("the built interface", () => {
  let app: StaticServer;
  let appPage: Page;

  beforeAll(async () => {
    requireBuilt(join(DIST_DIR, "index.html"), "build the interface (npm run build)");
    app = await serveStatic(DIST_DIR);
    appPage = await browser.newPage();
    await appPage.goto(app.url);
  });

  afterAll(async () => {
    await app?.close();
  });

  it("draws the seeded sample day on the timeline", async () => {
    const expected = buildBlocks(sampleDaySpans(todayKey())).length;
    const blocks = appPage.getByTestId("timeline-block");
    await expect.poll(() => blocks.count()).toBe(expected);
    expect(await blocks.first().getAttribute("title")).toMatch(/^\d\d:\d\d\u2013\d\d:\d\d \u00b7 /);
  });

  /** Where a screen y lies on the grid, as a fraction of the hours it shows. */
  const gridFraction = (y: number) =>
    appPage.evaluate((screenY) => {
      const grid = document.querySelector('[data-testid="timeline-grid"]')!.getBoundingClientRect();
      return (screenY - grid.top) / (grid.height - 24); // the drawing area is 24 px taller than the hours
    }, y);

  it("keeps the anchored minute in place when zooming by button and by Ctrl + wheel", async () => {
    const column = await appPage.evaluate(() => {
      const el = document.querySelector<HTMLElement>("[data-timeline]")!;
      el.scrollTop = 300;
      const box = el.getBoundingClientRect();
      return { middle: box.top + box.height / 2, left: box.left + box.width / 2 };
    });
    const percent = appPage.getByTitle("Reset zoom");

    const atMiddle = await gridFraction(column.middle);
    // Dispatched, not clicked: a click would first scroll the button back into view.
    await appPage.getByRole("button", { name: "Zoom in" }).dispatchEvent("click");
    await expect.poll(() => percent.textContent()).toBe("135%");
    expect(await gridFraction(column.middle)).toBeCloseTo(atMiddle, 3);

    const pointer = column.middle + 80;
    const atPointer = await gridFraction(pointer);
    await appPage.mouse.move(column.left, pointer);
    await appPage.keyboard.down("Control");
    await appPage.mouse.wheel(0, -40);
    await appPage.keyboard.up("Control");
    await expect.poll(() => percent.textContent()).not.toBe("135%");
    expect(await gridFraction(pointer)).toBeCloseTo(atPointer, 3);
  });

  it("lists the three sample projects in the projects view", async () => {
    await appPage.getByRole("button", { name: "Projects", exact: true }).click();
    await appPage.getByText("All projects").waitFor();
    const names = SAMPLE_PROJECTS.map((p) => p.name);
    for (const name of names) await appPage.getByText(name, { exact: true }).waitFor();
    const rows = appPage.locator("main").getByRole("button").filter({ hasNotText: "New project" });
    expect(await rows.count()).toBe(3);
    expect(browser.pageErrors).toEqual([]);
  });

  it("creates, edits and deletes a project through the view", async () => {
    const main = appPage.locator("main");
    const rows = main.getByRole("button").filter({ hasNotText: "New project" });
    const editor = appPage.getByRole("dialog");
    await appPage.getByRole("button", { name: "Projects", exact: true }).click();
    await main.getByRole("button", { name: "New project" }).click();
    await editor.getByLabel("Project name").fill("  Zeta Labs ");
    await editor.getByLabel("Client (groups invoicing)").fill("Zeta AS");
    await editor.getByRole("button", { name: "Create project" }).click();
    const row = rows.filter({ hasText: "Zeta Labs" });
    await expect.poll(() => row.textContent()).toBe("Zeta LabsZeta AS · no keywords yet\u2265 30mdefault rateBillable");
    expect(await rows.count()).toBe(4);

    await row.click();
    await editor.getByLabel("Hourly rate").fill("1200");
    await editor.getByRole("button", { name: "Save changes" }).click();
    await expect.poll(() => row.textContent()).toContain("1\u00a0200 kr/h");

    await row.click();
    const remove = editor.getByRole("button", { name: "Delete project" });
    await remove.click();
    await editor.getByRole("button", { name: "Delete project? Entries keep their history." }).click();
    await expect.poll(() => rows.count()).toBe(3);
    expect(await main.getByText("Zeta Labs").count()).toBe(0);
    expect(browser.pageErrors).toEqual([]);
  });
});
