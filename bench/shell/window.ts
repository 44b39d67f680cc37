// Benchmarks of the real window (the WebDriver test build under Xvfb, software GL);
// not a test. Run by bench/shell/run-window, which bundles this file for Node.
//
//   paths [runs]      both drawing paths side by side: "chosen" (what the program
//                     picks here) and "compositing" (the engine's default, forced with
//                     WEBKIT_DISABLE_COMPOSITING_MODE=0). Per path: CPU of the program's
//                     tree shown and untouched on the empty day and on a worked day
//                     (each from 30 s after it showed, 30 s long) and in the 30 s after
//                     one click on the timeline; PSS shown; a day switch and Analyze to
//                     painted data; screenshots of every view.
//   session <minutes> ordinary use for that long, in rounds (the sample day on an
//                     earlier day, analysed and approved, day switches, an invoice made
//                     as a PDF and opened again, projects, settings); the tree's PSS
//                     after 1, 10, 20 and <minutes> minutes. A round that goes astray
//                     is cut short and says why on stderr.
// Every line of figures reads "figure <name> <path> <value>"; the script prints them beside their goals.
import { mkdtemp, rm } from "node:fs/promises";
import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openWebKitWindow, processTree, type WebKitWindow } from "../../tests/e2e/webkitWindow";

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));
const HZ = 100; // USER_HZ on Linux

function treeTicks(root: number): number {
  let total = 0;
  for (const pid of processTree(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      total += Number(f[11]) + Number(f[12]);
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

/** PSS in MiB of each process of the tree, by its name. */
function pssByProcess(root: number): Map<string, number> {
  const kib = new Map<string, number>();
  for (const pid of processTree(root)) {
    try {
      const name = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      const pss = Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))?.[1] ?? 0);
      kib.set(name, (kib.get(name) ?? 0) + pss);
    } catch {
      // gone meanwhile
    }
  }
  return new Map([...kib].map(([name, k]) => [name, Math.round(k / 1024)]));
}

const totalMiB = (byProcess: Map<string, number>): number => [...byProcess.values()].reduce((a, b) => a + b, 0);

function treePssMiB(root: number): number {
  return totalMiB(pssByProcess(root));
}

/** Percent of one core the tree used over the next ms. */
async function cpuOver(root: number, ms: number): Promise<number> {
  const t0 = treeTicks(root);
  const s0 = performance.now();
  await pause(ms);
  const ticks = treeTicks(root) - t0;
  return Math.round((10_000 * ticks) / HZ / ((performance.now() - s0) / 1000)) / 100;
}

const load = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
const figure = (name: string, path: string, value: number) => console.log(`figure ${name} ${path} ${value}`);

// Accessible name in the page: aria-label, else the text (the day arrows have only a label).
const NAME_OF = `(el) => (el.getAttribute("aria-label") ?? el.textContent ?? "").replace(/\\s+/g, " ").trim()`;

// In the page: clicks the button named by its aria-label or text, then resolves with the ms
// until the named condition holds and the frame after it was painted, or -1 after 20 s
// (the page's policy allows no script built from text, so the conditions live here).
const TIMED_CLICK = `
  const [name, until] = arguments;
  const blocks = () => document.querySelectorAll("[data-testid=timeline-block]").length;
  const day = () => document.querySelector("header h1")?.textContent;
  const dayBefore = day();
  const conditions = {
    blocks: () => blocks() > 0,
    noBlocks: () => blocks() === 0,
    analyzed: () => [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Re-analyze day") &&
      document.querySelectorAll("[data-testid=entry-row]").length > 0,
    newDay: () => day() !== dayBefore,
    any: () => true,
  };
  const ready = conditions[until];
  const nameOf = ${NAME_OF};
  const button = [...document.querySelectorAll("button")].find((b) => nameOf(b) === name && !b.disabled);
  if (!button || !ready) return -1;
  return new Promise((resolve) => {
    const t0 = performance.now();
    const check = () => {
      if (performance.now() - t0 > 20000) return resolve(-1);
      if (!ready()) return void setTimeout(check, 4);
      requestAnimationFrame(() => setTimeout(() => resolve(Math.round(performance.now() - t0)), 0));
    };
    button.click();
    // The click's own work runs first; what it leaves to do is checked every 4 ms.
    setTimeout(check, 0);
  });
`;
const BLOCKS = `return document.querySelectorAll("[data-testid=timeline-block]").length`;
type Until = "blocks" | "noBlocks" | "analyzed" | "newDay" | "any";

async function timedClick(win: WebKitWindow, name: string, until: Until): Promise<number> {
  return win.session.run<number>(TIMED_CLICK, name, until);
}

/**
 * A click as the user makes it (pointer events through the engine's automation) on the
 * first element matching css that is wholly in view below the header.
 */
async function pointerClick(win: WebKitWindow, css: string): Promise<void> {
  const header = await win.session.run<number>(`return document.querySelector("header")?.getBoundingClientRect().bottom ?? 0`);
  const height = await win.session.run<number>("return innerHeight");
  for (const el of await win.session.findAll(css)) {
    const r = await el.rect();
    if (r.height >= 16 && r.y > header + 8 && r.y + r.height < height - 8) {
      await el.click();
      return;
    }
  }
  throw new Error(`no ${css} in view`);
}

const FIND_BUTTON = `
  const nameOf = ${NAME_OF};
  const button = [...document.querySelectorAll("button, [role=button]")].find((b) => nameOf(b) === arguments[0] && !b.disabled);`;

/** Whether the page has an enabled button of this name. */
async function hasButton(win: WebKitWindow, name: string): Promise<boolean> {
  return win.session.run<boolean>(`${FIND_BUTTON} return Boolean(button);`, name);
}

/** Clicks the enabled button of this name; a round that finds none has gone astray. */
async function press(win: WebKitWindow, name: string): Promise<void> {
  if (!(await win.session.run<boolean>(`${FIND_BUTTON} button?.click(); return Boolean(button);`, name))) {
    throw new Error(`no button "${name}"`);
  }
}

// The header shows the new day at once, the day's data when its read came back: the
// store answers in order, so once a read sent after the page's own returns, the page
// has its answer too; a frame later it is drawn.
const DAY_READ = `
  const post = (cmd, args) => window.__PELMOR__.post({ cmd, args });
  return new Promise((done) => setTimeout(done, 0))
    .then(() => Promise.all([post("get_spans", { startTs: 0, endTs: 1 }), post("entries_for_date", { date: "1970-01-01" })]))
    .then(() => new Promise((done) => requestAnimationFrame(() => setTimeout(() => done(true), 0))));
`;

/** Waits until the page has, or no longer has, an enabled button of this name. */
async function untilButton(win: WebKitWindow, name: string, present: boolean, timeoutMs = 30_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while ((await hasButton(win, name)) !== present) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for "${name}" to ${present ? "show" : "go"}`);
    await pause(100);
  }
}

/** Moves to another day and waits until that day's data is shown. */
async function switchDay(win: WebKitWindow, name: "Previous day" | "Next day" | "Back to today"): Promise<void> {
  if ((await timedClick(win, name, "newDay")) < 0) throw new Error(`"${name}" showed no other day`);
  await win.session.run(DAY_READ);
}

async function toView(win: WebKitWindow, label: string) {
  await win.session.run(
    `[...document.querySelectorAll("nav[aria-label=Main] button")].find((b) => (b.getAttribute("aria-label") ?? b.textContent).trim() === arguments[0])?.click()`,
    label,
  );
}

/** Opens a view and waits for its header ("Today" shows the day's own). */
async function openView(win: WebKitWindow, label: string, title: string) {
  await toView(win, label);
  await win.byName("main header h1", title, { timeoutMs: 60_000 });
}

/**
 * The day before yesterday with the sample day on it, selected; yesterday stays empty
 * (today gets what the sampler records meanwhile), for switching between the two.
 */
async function workedDay(win: WebKitWindow) {
  for (let i = 0; i < 2; i++) await (await win.button("Previous day")).click();
  await (await win.button("Load a sample day", { timeoutMs: 60_000 })).click();
  await win.until(`return document.querySelectorAll("[data-testid=timeline-block]").length > 0`, "the sample day");
  await win.settle();
}

const PATHS: { name: string; env: Record<string, string> }[] = [
  { name: "chosen", env: {} },
  { name: "compositing", env: { WEBKIT_DISABLE_COMPOSITING_MODE: "0" } },
];

async function onePath(path: (typeof PATHS)[number], run: number) {
  const shots = `${path.name}-${run}`;
  const win = await openWebKitWindow({ name: `drawing ${shots}`, env: path.env });
  try {
    const pid = await win.programPid();
    const shown = performance.now();
    await win.shot("empty day");
    await pause(Math.max(0, 30_000 - (performance.now() - shown)));
    figure("cpu_empty", path.name, await cpuOver(pid, 30_000));

    await workedDay(win);
    await win.shot("worked day");
    await pause(30_000);
    figure("cpu_worked", path.name, await cpuOver(pid, 30_000));
    figure("pss_shown", path.name, treePssMiB(pid));

    for (let i = 0; i < 3; i++) {
      figure("day_switch", path.name, await timedClick(win, "Next day", "noBlocks"));
      figure("day_switch", path.name, await timedClick(win, "Previous day", "blocks"));
    }
    // Once: a new analysis shows the same rows, which a look at the page cannot tell apart.
    figure("analyze", path.name, await timedClick(win, "Analyze day", "analyzed"));
    await win.settle();
    await win.shot("analyzed");
    await (await win.button("Export")).click();
    await win.waitFor("[role=dialog][aria-label='Export entries']");
    await win.shot("export dialog");
    await win.session.keys("\uE00C");
    await toView(win, "Projects");
    await win.shot("projects");
    await toView(win, "Invoices");
    await win.shot("invoices");
    await (await win.button("New invoice")).click();
    await win.waitFor("[role=dialog][aria-label='New invoice']");
    await win.shot("new invoice");
    await win.session.keys("\uE00C");
    await toView(win, "Settings");
    await pause(1500);
    await win.shot("settings");

    // Last, so that nothing the driver does falls in the 30 s measured after the click.
    await toView(win, "Today");
    await pause(30_000);
    await pointerClick(win, "[data-testid=timeline-block]");
    figure("cpu_click", path.name, await cpuOver(pid, 30_000));
  } finally {
    await win.close();
  }
  const onboarding = await openWebKitWindow({ name: `onboarding ${shots}`, env: path.env, onboarding: true });
  try {
    await onboarding.waitFor("[role=dialog][aria-label='Welcome to Pelmor']", { timeoutMs: 60_000 });
    await onboarding.shot("onboarding");
  } finally {
    await onboarding.close();
  }
}

/** Date key of the local day so many days before today. */
function daysAgo(days: number): string {
  const d = new Date();
  d.setDate(d.getDate() - days);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
}

/** Empties the selected day through Settings, as a user makes room for the sample day. */
async function clearSelectedDay(win: WebKitWindow) {
  await openView(win, "Settings", "Settings");
  await press(win, "Data");
  await untilButton(win, "Clear current day", true);
  await press(win, "Clear current day");
  await win.waitFor("[role=alertdialog]");
  await press(win, "Clear day");
  await win.until(`return !document.querySelector("[role=alertdialog]")`, "the question to close");
  await toView(win, "Today");
}

// React takes a typed value only through the input's own setter and an input event.
const SET_INPUT = `
  const [css, value] = arguments;
  const input = document.querySelector(css);
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
`;

// One round of ordinary use: the sample day on an earlier day, analysed and approved,
// days back and forth, an invoice made as a PDF and edited, projects and settings.
// Today is never the worked day: what the sampler records there (idle under Xvfb
// after a few minutes) would decide what it shows.
async function useRound(win: WebKitWindow, round: number) {
  const back = 2 + (round % 20);
  await toView(win, "Today");
  await win.button("Previous day");
  if (await hasButton(win, "Back to today")) await switchDay(win, "Back to today");
  for (let i = 0; i < back; i++) await switchDay(win, "Previous day");
  // A day an earlier round worked on is emptied first.
  if (!(await hasButton(win, "Load a sample day"))) await clearSelectedDay(win);
  await untilButton(win, "Load a sample day", true, 60_000);
  await press(win, "Load a sample day");
  await win.until(`${BLOCKS} > 0`, "the sample day's blocks", { timeoutMs: 60_000 });
  if ((await timedClick(win, "Analyze day", "analyzed")) < 0) throw new Error("Analyze gave no suggestions");
  await press(win, "Approve all");
  await untilButton(win, "Approve all", false);
  for (let i = 0; i < 4; i++) {
    await switchDay(win, "Previous day");
    await switchDay(win, "Next day");
  }
  await pointerClick(win, "[data-testid=timeline-block]");

  await openView(win, "Invoices", "Invoices");
  await press(win, "New invoice");
  await win.waitFor("[role=dialog][aria-label='New invoice']");
  // The hours are collected from the period, which must reach back to the worked day.
  await win.session.run(SET_INPUT, "input[aria-label='Period start']", daysAgo(back + 1));
  await untilButton(win, "Create & save PDF", true);
  await press(win, "Create & save PDF");
  await untilButton(win, "Done", true, 60_000);
  await press(win, "Done");
  await win.until(`return !document.querySelector("[role=dialog]")`, "the editor to close");
  await win.session.run(`document.querySelector("[role=button][title='Edit invoice']")?.click()`);
  await win.waitFor("[role=dialog][aria-label='Edit invoice']");
  await win.session.keys("\uE00C");
  await win.until(`return !document.querySelector("[role=dialog]")`, "the editor to close");
  await openView(win, "Projects", "Projects");
  await openView(win, "Settings", "Settings");
  await pause(1500);
}

/** What a failed round left on screen, for its line in the log. */
async function pageState(win: WebKitWindow): Promise<string> {
  return win.session.run<string>(`
    const names = (css) => [...document.querySelectorAll(css)].map(${NAME_OF});
    return [
      "day " + (document.querySelector("header h1")?.textContent ?? "-"),
      "view " + (names("nav[aria-label=Main] [aria-current]").join(",") || "-"),
      "blocks " + document.querySelectorAll("[data-testid=timeline-block]").length,
      "entries " + document.querySelectorAll("[data-testid=entry-row]").length,
      "dialogs " + (names("[role=dialog], [role=alertdialog]").join(",") || "-"),
      "buttons " + names("main button").filter(Boolean).slice(0, 12).join("|"),
    ].join("; ");
  `);
}

/** A round that fails (a dialog in the way, a slow machine) is counted; the session goes on. */
async function tryRound(win: WebKitWindow, round: number): Promise<boolean> {
  try {
    await useRound(win, round);
    return true;
  } catch (e) {
    console.error(`round ${round}: ${String(e).split("\n")[0]}; ${await pageState(win).catch((f) => `no state: ${String(f)}`)}`);
    await win.session.keys("\uE00C").catch(() => {});
    await win.session.keys("\uE00C").catch(() => {});
    return false;
  }
}

/** The invoices in the store: one per round that went all the way. */
async function invoiceCount(win: WebKitWindow): Promise<number> {
  return win.session.run<number>(`return window.__PELMOR__.post({ cmd: "list_invoices", args: {} }).then((r) => r.ok?.length ?? -1)`);
}

async function session(minutes: number) {
  const saveDir = await mkdtemp(join(tmpdir(), "pelmor-bench-pdf-"));
  const win = await openWebKitWindow({ name: "session", env: { PELMOR_TEST_SAVE_DIR: saveDir } });
  try {
    const pid = await win.programPid();
    const start = performance.now();
    const marks = [...new Set([1, 10, 20, minutes].filter((m) => m <= minutes))];
    let round = 0;
    let failed = 0;
    for (const mark of marks) {
      while (performance.now() - start < mark * 60_000) {
        if (!(await tryRound(win, round++))) failed++;
      }
      const byProcess = pssByProcess(pid);
      figure(`pss_after_${mark}_min`, "session", totalMiB(byProcess));
      const parts = [...byProcess].filter(([, mib]) => mib > 0).map(([name, mib]) => `${name} ${mib}`);
      console.log(`  (${round} rounds so far, ${failed} cut short, ${await invoiceCount(win)} invoices stored; MiB: ${parts.join(", ")}; load ${load()})`);
    }
    await win.shot("after the session");
  } finally {
    await win.close();
    await rm(saveDir, { recursive: true, force: true });
  }
}

const [mode, count] = process.argv.slice(2);
console.log(`load before: ${load()}`);
if (mode === "paths") {
  const runs = Number(count ?? 1);
  for (let run = 1; run <= runs; run++) for (const path of PATHS) await onePath(path, run);
} else if (mode === "session") {
  await session(Number(count ?? 30));
} else {
  console.error("usage: window paths [runs] | window session [minutes]");
  process.exit(2);
}
console.log(`load after: ${load()}`);
