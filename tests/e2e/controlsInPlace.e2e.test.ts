// Controls that are clicked again and again stay where they are while the pointer
// rests: revealed row actions, the day arrows under labels of every length, the zoom
// buttons while zooming, the export tabs between formats. And at the smallest window
// size nothing in the day header overlaps.
import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { openApp, type OpenApp } from "./support/app";

let app: OpenApp;
let page: Page;

type Box = { x: number; y: number; width: number; height: number };
const boxOf = async (l: Locator): Promise<Box> => {
  const box = await l.boundingBox();
  if (!box) throw new Error("not drawn");
  return box;
};
const boxesOf = (ls: Locator[]) => Promise.all(ls.map(boxOf));
const button = (name: string, scope: Page | Locator = page) => scope.getByRole("button", { name, exact: true });
const restPointer = () => page.mouse.move(1, 590);
const title = () => page.getByRole("heading", { level: 1 });

/** Every case starts on today, with no dialog open. */
beforeEach(async () => {
  if ((await title().textContent()) !== "Today") await button("Back to today").click();
  await expect.poll(() => title().textContent()).toBe("Today");
});

beforeAll(async () => {
  // A Friday in September: two days back is "Wednesday 24 September", the longest label.
  app = await openApp({ reducedMotion: true, fixedTime: new Date(2025, 8, 26, 15, 0, 0) });
  page = app.page;
  await page.getByRole("heading", { name: "Today" }).waitFor();
  await page.locator("header button:enabled", { hasText: "Analyze day" }).click();
  await page.getByTestId("entry-row").nth(1).waitFor();
  await page.locator("header button:enabled", { hasText: "Re-analyze day" }).waitFor();
});

afterAll(async () => {
  await app?.close();
});

describe("controls under a still pointer", () => {
  it("row actions keep their places when the row is hovered, suggested and approved", async () => {
    const row = page.getByTestId("entry-row").first();
    const suggested = [button("Approve entry", row), button("Not relevant — dismiss this entry", row)];
    await restPointer();
    const before = await boxesOf(suggested);
    await row.locator("p").hover();
    expect(await boxesOf(suggested)).toEqual(before);

    await suggested[0]!.click();
    const undo = button("Approved — click to undo", row);
    await undo.waitFor();
    await restPointer();
    const settled = await boxOf(undo);
    await row.locator("p").hover();
    expect(await boxOf(undo)).toEqual(settled);
    expect((await boxOf(button("Delete entry", row))).x).toBeGreaterThan(settled.x + settled.width);
  });

  it("the day arrows stay put while the day's label changes length", async () => {
    const arrows = [button("Previous day"), button("Next day")];
    const seen: Box[][] = [];
    for (const label of ["Today", "Yesterday", "Wednesday 24 September", "Tuesday 23 September"]) {
      await expect.poll(() => title().textContent()).toBe(label);
      seen.push(await boxesOf(arrows));
      await arrows[0]!.click();
    }
    for (const boxes of seen) expect(boxes).toEqual(seen[0]);
  });

  it("the zoom buttons stay in view and in place while zooming in and out", async () => {
    const zoom = [button("Zoom out"), page.getByTitle("Reset zoom"), button("Zoom in")];
    const before = await boxesOf(zoom);
    for (const step of ["Zoom in", "Zoom in", "Zoom in", "Zoom out"]) {
      await button(step).click();
      expect(await boxesOf(zoom)).toEqual(before);
    }
    await page.getByTitle("Reset zoom").click();
  });

  it("the export tabs stay put between formats", async () => {
    await button("Export").click();
    const dialog = page.getByRole("dialog", { name: "Export entries" });
    const tabs = ["CSV", "Markdown", "Plain text"].map((name) => dialog.getByRole("tab", { name }));
    const before = await boxesOf([...tabs, button("Copy to clipboard", dialog)]);
    for (const tab of [tabs[1]!, tabs[2]!, tabs[0]!]) {
      await tab.click();
      expect(await boxesOf([...tabs, button("Copy to clipboard", dialog)])).toEqual(before);
    }
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
  });
});

describe("the day header at the smallest window size", () => {
  const overlap = (a: Box, b: Box) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

  it("overlaps nothing on any day of the week, the longest label included", async () => {
    await page.setViewportSize({ width: 880, height: 600 });
    const header = page.locator("header.app-header").first();
    for (let day = 0; day < 8; day++) {
      const parts = [
        header.getByRole("button", { name: "Back to today" }),
        button("Previous day", header),
        header.getByRole("heading", { level: 1 }),
        button("Next day", header),
        header.getByText("Tracked", { exact: true }).locator(".."),
        header.getByText("Billable", { exact: true }).locator(".."),
        header.getByRole("button", { name: /Analyze day|Re-analyze day/ }),
      ];
      const drawn: [string, Box][] = [];
      for (const part of parts) if ((await part.count()) > 0) drawn.push([String(part), await boxOf(part)]);
      for (const [i, [name, box]] of drawn.entries()) {
        for (const [other, otherBox] of drawn.slice(i + 1)) expect(overlap(box, otherBox), `${name} over ${other}`).toBe(false);
        expect(box.x + box.width, name).toBeLessThanOrEqual(880);
      }
      await button("Previous day", header).click();
    }
  });
});
