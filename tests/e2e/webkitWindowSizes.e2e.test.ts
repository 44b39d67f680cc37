// The day view and Settings in the real window at its working and its minimum size:
// the timeline's caption on one line, the zoom row never half over a block's label
// as the timeline scrolls, and Settings drawn at once on its first opening.
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from "vitest";
import { emptyToday, eveningZone, openWebKitWindow, type WebKitWindow } from "./webkitWindow";

let win: WebKitWindow;

beforeAll(async () => {
  // Evening where the window runs, so the sample day lies wholly before now.
  win = await openWebKitWindow({ name: "window sizes", env: { TZ: eveningZone() } });
  await emptyToday(win);
  // The button found may be the one of the page before the reload.
  await win.until(
    `const b = document.readyState === "complete" && [...document.querySelectorAll("button")].find((el) => el.textContent.trim() === "Load a sample day");
     if (!b) return false;
     b.click();
     return true;`,
    "the empty day's button",
    { timeoutMs: 60_000 },
  );
  await win.waitFor("[data-testid=timeline-block]");
}, 120_000);

afterAll(async () => {
  await win?.close();
});

async function resize(width: number, height: number) {
  await win.session.run(`return window.__PELMOR__.post({ cmd: "window:set_size", args: { width: ${width}, height: ${height} } })`);
  await win.until(`return window.innerWidth === ${width} && window.innerHeight === ${height}`, `the page at ${width}x${height}`);
  await win.settle();
}

/** Line boxes of the timeline's caption. */
const captionLines = () =>
  win.session.run<number>(`
    const caption = [...document.querySelectorAll("[data-timeline] .ledger-label")].find((el) => /captured activity/i.test(el.textContent));
    const range = document.createRange();
    range.selectNodeContents(caption);
    return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
  `);

/**
 * Scrolls the timeline step by step; at each step, the block labels whose line the
 * zoom row's band crosses, with the ends of the label that still show beside it.
 */
const labelsBesideTheZoomRow = () =>
  win.session.run<string[]>(`
    const scroller = document.querySelector("[data-timeline]");
    const row = document.querySelector("[data-testid=timeline-zoom]");
    const found = [];
    for (let top = 0; top <= scroller.scrollHeight - scroller.clientHeight; top += 12) {
      scroller.scrollTop = top;
      const band = row.getBoundingClientRect();
      for (const label of scroller.querySelectorAll("[data-testid=timeline-block] .truncate.font-bold")) {
        const r = label.getBoundingClientRect();
        const y = r.top + r.height / 2;
        if (y < band.top || y > band.bottom || r.width < 8) continue;
        for (const x of [r.left + 2, r.right - 2]) {
          if (label.contains(document.elementFromPoint(x, y))) found.push(label.textContent + " at scroll " + top);
        }
      }
    }
    scroller.scrollTop = 0;
    return found;
  `);

describe.each([
  [1100, 720],
  [880, 600],
])("the window at %ix%i", (width, height) => {
  it("keeps the timeline's caption on one line and its zoom row clear of the blocks' labels", async () => {
    onTestFailed(async () => void (await win.shot(`failed at ${width}x${height}`)));
    await (await win.button("Today")).click();
    await resize(width, height);
    expect(await captionLines()).toBe(1);
    expect(await labelsBesideTheZoomRow()).toEqual([]);
    await win.shot(`day at ${width}x${height}`);
    await win.session.run(`document.querySelector("[data-timeline]").scrollTop = 180`);
    await win.settle();
    await win.shot(`day scrolled at ${width}x${height}`);
    await win.session.run(`document.querySelector("[data-timeline]").scrollTop = 0`);
  });
});

describe("Settings in the real window", () => {
  it("draws its first section at once on its first opening", async () => {
    await (await win.button("Today")).click();
    await win.settle();
    // Until its first section's text is in a painted frame.
    const took = await win.session.run<number>(`
      return new Promise((done) => {
        const started = performance.now();
        document.querySelector("nav[aria-label=Main] button[aria-label=Settings]").click();
        const check = () => {
          const section = document.querySelector("section[aria-label=Settings] .fade-up");
          if (section && section.textContent.includes("Built for time reasoning")) requestAnimationFrame(() => done(performance.now() - started));
          else requestAnimationFrame(check);
        };
        check();
      });
    `);
    console.log(`Settings drawn ${Math.round(took)} ms after the click`);
    expect(took).toBeLessThan(500);
    await win.shot("settings first opened");
  });
});
