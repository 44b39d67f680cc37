// The hidden window lets its web view go after a while (shortened here) and makes
// it again on show: the page comes back with the day's data from the core, where
// the last one was left, in the window's place on screen; a page with a dialog
// open is kept as it is.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { todayKey } from "../../ui/kit/format";
import type { Entry } from "../../ui/store/types";
import { openWebKitWindow, PELMOR_WEBDRIVER, type WebKitWindow } from "./webkitWindow";

const run = promisify(execFile);
const RELEASE_AFTER_MS = 2_000;

let win: WebKitWindow;

const ENTRY: Entry = {
  id: null,
  date: todayKey(),
  start_ts: null,
  end_ts: null,
  minutes: 50,
  project: "Quay Crane Retrofit",
  client: "Harbor AS",
  description: "Load test review",
  billable: true,
  confidence: 0.9,
  status: "suggested",
  source: "rules",
  evidence: [],
};
const ROW_TITLE = "[data-testid=entry-row] .truncate.font-bold";

beforeAll(async () => {
  win = await openWebKitWindow({ name: "released view", env: { PELMOR_TEST_RELEASE_AFTER_MS: String(RELEASE_AFTER_MS) } });
  await win.session.run("return window.__PELMOR__.post({ cmd: 'upsert_entry', args: { entry: arguments[0] } })", ENTRY);
  await win.session.send("POST", "refresh", {});
  await win.byName(ROW_TITLE, ENTRY.project);
}, 120_000);

afterAll(async () => {
  await win?.close();
});

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));
const handles = () => win.session.send<string[]>("GET", "window/handles");

/** Closes the window as the user does (Alt+F4 through the window manager): it hides. */
async function hide() {
  const id = (await win.x11("xdotool", ["search", "--onlyvisible", "--name", "^Pelmor$"])).trim().split("\n")[0]!;
  await win.x11("xdotool", ["windowactivate", "--sync", id]);
  await win.x11("xdotool", ["key", "--clearmodifiers", "alt+F4"]);
  await poll("the window to hide", async () => (await win.x11("xdotool", ["search", "--onlyvisible", "--name", "^Pelmor$"]).catch(() => "")).trim() === "");
}

/** Launches the program again, as from the desktop entry: the running one shows its window. */
async function show() {
  await run(PELMOR_WEBDRIVER, [], { env: win.env, timeout: 30_000 });
}

async function poll(what: string, check: () => Promise<boolean>, timeoutMs = 30_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await pause(100);
  }
}

describe("the hidden window's web view", () => {
  it("stays while a dialog is open, however long the window is hidden", async () => {
    const [before] = await handles();
    await win.session.run("window.__kept = true");
    await (await win.byName(ROW_TITLE, ENTRY.project)).click();
    await win.waitFor("[role=dialog][aria-label='Entry details']");
    await hide();
    await pause(RELEASE_AFTER_MS * 4);
    expect(await handles()).toEqual([before]);
    await show();
    expect(await win.session.run<boolean>("return window.__kept === true")).toBe(true);
    await win.waitFor("[role=dialog][aria-label='Entry details']");
    await win.session.run(`document.querySelector("[role=dialog][aria-label='Entry details']").dispatchEvent(
      new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
    await win.until("return !document.querySelector(\"[role=dialog]\")", "the dialog to close");
  });

  it("goes once the idle window stays hidden, and comes back on show with the day from the core", async () => {
    const [before] = await handles();
    await hide();
    // The released view's browsing context is gone.
    await poll("the view to be released", async () => (await handles()).length === 0, RELEASE_AFTER_MS * 10);
    const shownAt = Date.now();
    await show();
    let after: string | undefined;
    await poll("a new view", async () => ((after = (await handles())[0]) !== undefined));
    expect(after).not.toBe(before);
    await win.session.send("POST", "window", { handle: after });
    await win.byName(ROW_TITLE, ENTRY.project, { timeoutMs: 60_000 });
    console.log(`page with the day back ${Date.now() - shownAt} ms after the show`);
    expect(await win.session.run<boolean>("return window.__kept === true")).toBe(false);
    await win.shot("shown again after release");
  });

  it("comes back in the view and section it was left at, in the window's place and size", async () => {
    await (await win.button("Settings")).click();
    await (await win.byName("nav[aria-label='Settings sections'] button", "Calendar")).click();
    const id = (await win.x11("xdotool", ["search", "--onlyvisible", "--name", "^Pelmor$"])).trim().split("\n")[0]!;
    await win.x11("xdotool", ["windowsize", "--sync", id, "960", "640"]);
    await win.x11("xdotool", ["windowmove", "--sync", id, "130", "90"]);
    const before = await geometry(id);
    const [page] = await handles();
    await hide();
    await poll("the view to be released", async () => (await handles()).length === 0, RELEASE_AFTER_MS * 10);
    await show();
    let after: string | undefined;
    await poll("a new view", async () => ((after = (await handles())[0]) !== undefined));
    expect(after).not.toBe(page);
    await win.session.send("POST", "window", { handle: after });
    const current = await win.waitFor("nav[aria-label='Settings sections'] button[aria-current=page]", { timeoutMs: 60_000 });
    expect(await current.text()).toBe("Calendar");
    expect(await geometry(id)).toEqual(before);
    await win.shot("settings section kept after release at 960x640");
  });
});

/** The window's place and size on screen, as xdotool reads them. */
async function geometry(id: string) {
  const text = await win.x11("xdotool", ["getwindowgeometry", "--shell", id]);
  const value = (key: string) => Number(new RegExp(`^${key}=(-?\\d+)`, "m").exec(text)?.[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}
