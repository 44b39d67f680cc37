// Faults only the real window shows (WebKitGTK under a window manager): header
// controls covered by a drag strip, presses on controls that start a window move,
// full-window layers confined to a column, native controls drawn light on the
// dark page, and texts that promise a tray icon on a desktop without one.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from "vitest";
import { todayKey } from "../../ui/kit/format";
import type { Entry, Project } from "../../ui/store/types";
import { decodePng, meanLightness, region, shareOf } from "./webkitPixels";
import type { Element, Rect } from "./webkitDriver";
import { REPO_ROOT } from "./support/paths";
import { openWebKitWindow, type WebKitWindow } from "./webkitWindow";

// Saves the whole X screen, native frame included (a page's screenshot holds only the page).
const SCREEN_SHOT = join(REPO_ROOT, "build/bin/screen_shot");

let win: WebKitWindow;

// Not one of the projects, so its details dialog offers "Create project".
const UNLISTED: Entry = {
  id: null,
  date: todayKey(),
  start_ts: null,
  end_ts: null,
  minutes: 45,
  project: "Harbor Freight Portal",
  client: "Harbor AS",
  description: "Kick-off call",
  billable: true,
  confidence: 0.8,
  status: "suggested",
  source: "rules",
  evidence: [],
};

beforeAll(async () => {
  win = await openWebKitWindow({ name: "window faults" });
  await win.session.run("return window.__PELMOR__.post({ cmd: 'upsert_entry', args: { entry: arguments[0] } })", UNLISTED);
  await win.session.send("POST", "refresh", {});
  await win.byName("[data-testid=entry-row] .truncate.font-bold", UNLISTED.project);
}, 120_000);

afterAll(async () => {
  await win?.close();
});

/**
 * Points of each button inside the selector's element that the page would not hand
 * to that button, with what it hands them to instead.
 */
const missedPoints = (container: string) =>
  win.session.run<string[]>(
    `
    const missed = [];
    for (const button of document.querySelector(arguments[0]).querySelectorAll("button")) {
      const r = button.getBoundingClientRect();
      const cx = r.left + r.width / 2, cy = r.top + r.height / 2;
      // The edges' middles and the centre: a round button has no corners to hit.
      for (const [x, y] of [[cx, r.top + 1], [cx, r.bottom - 1], [r.left + 2, cy], [r.right - 2, cy], [cx, cy]]) {
        const hit = document.elementFromPoint(x, y);
        if (hit && hit.closest("button") === button) continue;
        const what = hit ? hit.tagName.toLowerCase() + "." + (hit.getAttribute("class") ?? "").split(" ").slice(0, 3).join(".") : "nothing";
        const name = button.getAttribute("aria-label") || button.textContent.trim();
        missed.push(name + " at " + Math.round(x) + "," + Math.round(y) + " hits " + what);
      }
    }
    return missed;
  `,
    container,
  );

const DAY_HEADER = "main header.app-header";

async function windowPlace() {
  const origin = await win.pageOrigin();
  return `${origin.x},${origin.y}`;
}

/** Screen point of a spot in the page. */
async function onScreen(rect: Rect, dx: number, dy: number) {
  const origin = await win.pageOrigin();
  return [String(Math.round(origin.x + rect.x + dx)), String(Math.round(origin.y + rect.y + dy))];
}

const dayTitle = () => win.session.run<string>(`return document.querySelector("${DAY_HEADER} h1").textContent`);

describe("the day header in the real window", () => {
  it("hands every point of its controls to the control: no strip lies over it", async () => {
    expect(await missedPoints(DAY_HEADER)).toEqual([]);
  });

  it("moves the window from its blank space, and never from a control: two quick presses on controls both count", async () => {
    onTestFailed(async () => void (await win.shot("header presses failed")));
    const header = await (await win.waitFor(DAY_HEADER)).rect();
    const before = await windowPlace();
    // A press on the blank left of the header, then the pointer moves with the button held.
    await win.x11("xdotool", ["mousemove", ...(await onScreen(header, 40, header.height / 2))]);
    await win.x11("xdotool", ["mousedown", "1"]);
    for (let i = 0; i < 6; i++) await win.x11("xdotool", ["mousemove_relative", "--", "15", "10"]);
    await win.x11("xdotool", ["mouseup", "1"]);
    await expect.poll(windowPlace, { timeout: 10_000 }).not.toBe(before);
    const moved = await windowPlace();

    // Presses on the top edge of the day buttons, where a strip would lie, right after each other.
    expect(await dayTitle()).toBe("Today");
    const previous = await (await win.button("Previous day")).rect();
    await win.x11("xdotool", ["mousemove", ...(await onScreen(previous, previous.width / 2, 2)), "click", "1"]);
    await expect.poll(dayTitle, { timeout: 10_000 }).not.toBe("Today");
    const next = await (await win.button("Next day")).rect();
    await win.x11("xdotool", ["mousemove", ...(await onScreen(next, next.width / 2, 2)), "click", "1"]);
    await expect.poll(dayTitle, { timeout: 10_000 }).toBe("Today");
    expect(await windowPlace()).toBe(moved);
  });
});

/** What attempt gives once it gives something, tried until the time runs out. */
async function eventually<T>(what: string, attempt: () => Promise<T | undefined>, timeoutMs = 10_000): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await attempt();
    if (value !== undefined) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

/** The unlisted entry's details dialog, opened when it is not open yet. */
async function details(): Promise<Element> {
  const open = await win.session.findAll("[role=dialog][aria-label='Entry details']");
  if (open.length > 0) return open[0]!;
  await (await win.byName("[data-testid=entry-row] .truncate.font-bold", UNLISTED.project)).click();
  return win.waitFor("[role=dialog][aria-label='Entry details']");
}

const PROBE: readonly [number, number, number] = [255, 0, 255];

/**
 * Share of the window that the layer paints: the layer is filled with one colour and
 * its content hidden for one screenshot, so whatever clips it shows as other pixels.
 */
async function paintedShare(css: string, up = 0): Promise<number> {
  await win.settle();
  await win.session.run(
    `const style = document.createElement("style");
     style.id = "layer-probe";
     style.textContent = "[data-layer-probe] { background: rgb(${PROBE.join(",")}) !important } [data-layer-probe] * { visibility: hidden !important }";
     document.head.append(style);
     let layer = document.querySelector(arguments[0]);
     for (let i = 0; i < arguments[1]; i++) layer = layer.parentElement;
     layer.setAttribute("data-layer-probe", "");
     return new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(() => painted(true))));`,
    css,
    up,
  );
  try {
    // On a loaded machine the first screenshot may still hold the frame before the
    // probe: take the share once two screenshots in a row agree on it.
    let last = -1;
    for (let attempt = 0; attempt < 20; attempt++) {
      const share = shareOf(decodePng(Buffer.from(await win.session.screenshot(), "base64")), PROBE);
      if (share > 0 && Math.abs(share - last) < 0.001) return share;
      last = share;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return last;
  } finally {
    await win.session.run(
      `document.getElementById("layer-probe").remove();
       document.querySelector("[data-layer-probe]")?.removeAttribute("data-layer-probe");`,
    );
  }
}

describe("full-window layers in the real window", () => {
  it("covers the whole window with the details dialog's backdrop and the project editor opened from it", async () => {
    await details();
    // The card alone covers a part: the measure tells a part from the whole.
    const card = await paintedShare("[role=dialog][aria-label='Entry details']");
    expect(card).toBeGreaterThan(0.1);
    expect(card).toBeLessThan(0.9);
    expect(await paintedShare("[role=dialog][aria-label='Entry details']", 1)).toBeGreaterThan(0.99);
    await (await win.byName("[role=dialog] button", "Create project")).click();
    const editor = await win.waitFor("[role=dialog][aria-label='New project']");
    await win.shot("project editor from an entry");
    expect(await paintedShare("[role=dialog][aria-label='New project']")).toBeGreaterThan(0.99);
    const viewport = await win.session.run<Rect>("return { x: 0, y: 0, width: innerWidth, height: innerHeight }");
    expect(await editor.rect()).toEqual(viewport);
    expect(await missedPoints("[role=dialog][aria-label='New project'] header")).toEqual([]);
    const header = await win.session.run<number>(
      "return document.querySelector(\"[role=dialog][aria-label='New project'] header\").getBoundingClientRect().left",
    );
    expect(header).toBe(0);
    await (await win.byName("[role=dialog][aria-label='New project'] button", "Cancel")).click();
    await win.until("return !document.querySelector(\"[aria-label='New project']\")", "the editor to close");
  });
});

describe("native controls in the real window", () => {
  /** How light the control is drawn, from 0 (black) to 1 (white). */
  const lightness = async (control: Element) => meanLightness(decodePng(Buffer.from(await control.screenshot(), "base64")));

  it.each([
    ["the project list", "select[aria-label=Project]"],
    ["the minutes field with its spinner", "input[aria-label=Minutes]"],
  ])("draws %s of the entry details dark", async (_name, css) => {
    const control = await (await details()).find(css);
    await win.session.run("arguments[0].scrollIntoView({ block: 'center' })", control);
    await win.shot(`entry details ${css.replace(/\W+/g, " ")}`);
    expect(await lightness(control)).toBeLessThan(0.35);
  });

  // The list is a window of its own drawn by GTK, not by the page: only the
  // program's request for the theme's dark variant makes it dark.
  it("opens the project list of the entry details dark", async () => {
    onTestFailed(async () => void (await win.x11(SCREEN_SHOT, [join(win.shotsDir, "project list failed.png")])));
    // Rows besides the chosen one, so that the list's own ground is what is measured.
    for (const name of ["Atlas Rebrand", "Fjord Analytics", "Kelp Mobile"]) {
      const project: Project = { name, client: "Harbor AS", color: "#3b82f6", keywords: "", billable: true, min_minutes: 0, rate: 0 };
      await win.session.run("return window.__PELMOR__.post({ cmd: 'upsert_project', args: { project: arguments[0] } })", project);
    }
    await win.session.send("POST", "refresh", {});
    await win.byName("[data-testid=entry-row] .truncate.font-bold", UNLISTED.project);
    const control = await (await details()).find("select[aria-label=Project]");
    expect(await win.session.run("return arguments[0].options.length", control)).toBe(4);
    await win.session.run("arguments[0].scrollIntoView({ block: 'center' })", control);
    await win.settle();
    const pid = String(await win.programPid());
    // xdotool fails when nothing matches.
    const shown = async () =>
      (await win.x11("xdotool", ["search", "--onlyvisible", "--pid", pid]).catch(() => "")).split(/\s+/).filter(Boolean);
    const place = async (id: string) => {
      const text = await win.x11("xdotool", ["getwindowgeometry", "--shell", id]).catch(() => "");
      const value = (key: string) => Number(new RegExp(`^${key}=(-?\\d+)`, "m").exec(text)?.[1]);
      return { id, x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
    };
    const before = await shown();
    const rect = await control.rect();
    // A real press, as a WebDriver click does not open the native list; placed within
    // the window, since the window's place xdotool reads under openbox is 20 px low.
    const [x, y] = [rect.x + rect.width / 2, rect.y + rect.height / 2].map((v) => String(Math.round(v)));
    await win.x11("xdotool", ["mousemove", "--window", before[0]!, x!, y!, "click", "1"]);
    // The new window as wide as the select (a tooltip would be narrower).
    const list = await eventually("the project list to open", async () => {
      const opened = await Promise.all((await shown()).filter((id) => !before.includes(id)).map(place));
      return opened.find((w) => w.width >= rect.width * 0.8 && w.height > 10);
    });
    const file = join(win.shotsDir, "project list open.png");
    // A window mapped but not painted yet is black, which would pass for dark.
    const drawn = await eventually("the project list to be painted", async () => {
      await win.x11(SCREEN_SHOT, [file]);
      const pixels = region(decodePng(readFileSync(file)), list);
      return shareOf(pixels, [0, 0, 0]) < 0.5 ? pixels : undefined;
    });
    await win.x11("xdotool", ["key", "Escape"]);
    await eventually("the project list to close", async () => ((await shown()).includes(list.id) ? undefined : true));
    expect(meanLightness(drawn)).toBeLessThan(0.4);
  });

  it("draws the export dialog's check box dark when it is not checked", async () => {
    onTestFailed(async () => void (await win.shot("check box failed")));
    await (await win.byName("[role=dialog][aria-label='Entry details'] button", "Close")).click();
    await win.until("return !document.querySelector(\"[aria-label='Entry details']\")", "the details dialog to close");
    // The export dialog offers "Approved only" once an entry is approved.
    await (await win.button("Approve entry")).click();
    await win.button("Approved — click to undo");
    await (await win.button("Export")).click();
    const box = await (await win.waitFor("[role=dialog][aria-label='Export entries']")).find("input[type=checkbox]");
    if (await box.property("checked")) await box.click();
    expect(await box.property("checked")).toBe(false);
    await win.shot("export dialog unchecked");
    expect(await lightness(box)).toBeLessThan(0.35);
  });
});

describe("the real window on the desktop", () => {
  it("shows on the screen with its frame and icon", async () => {
    const file = join(win.shotsDir, "screen.png");
    await win.x11(SCREEN_SHOT, [file]);
    console.log(`the whole screen: ${file}`);
  });

  it("says where Pelmor is instead of promising a tray icon, on this desktop without a tray host", async () => {
    await win.session.run(`document.querySelector("[role=dialog]")?.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
    expect(await win.session.run("return window.__PELMOR_SHELL__.trayHost")).toBe(false);
    await (await win.button("Settings", { timeoutMs: 60_000 })).click();
    await (await win.byName("nav[aria-label='Settings sections'] button", "General")).click();
    await win.byName("*", "Pelmor keeps running when the window is closed: open it again from its menu entry, and quit it with pelmor --quit.");
    await win.shot("general without a tray host");
  });

  it("lays the page out in the font stacks that begin where they resolve on Linux", async () => {
    const fonts = (await win.session.run(
      `const s = getComputedStyle(document.body);
       return [document.documentElement.dataset.platform, s.fontFamily, s.getPropertyValue("--font-mono").trim()];`,
    )) as string[];
    expect(fonts).toEqual(["linux", "ui-sans-serif, system-ui, sans-serif", "ui-monospace, monospace"]);
  });
});
