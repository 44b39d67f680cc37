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
//   session <minutes> ordinary use for that long (day switches, analyses, the invoice
//                     editor and its PDFs, settings); the tree's PSS after 1, 10 and
//                     <minutes> minutes.
// Every line of figures reads "figure <name> <path> <value>"; the script prints them beside their goals.
import { mkdtemp, rm } from "node:fs/promises";
import { readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openWebKitWindow, type WebKitWindow } from "../../tests/e2e/webkitWindow";

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));
const HZ = 100; // USER_HZ on Linux

function treeOf(root: number): number[] {
  const parent = new Map<number, number>();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      parent.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // gone meanwhile
    }
  }
  const keep = new Set([root]);
  for (let grown = true; grown; ) {
    grown = false;
    for (const [pid, ppid] of parent) if (!keep.has(pid) && keep.has(ppid)) (keep.add(pid), (grown = true));
  }
  return [...keep];
}

function treeTicks(root: number): number {
  let total = 0;
  for (const pid of treeOf(root)) {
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

function treePssMiB(root: number): number {
  let kib = 0;
  for (const pid of treeOf(root)) {
    try {
      kib += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return Math.round(kib / 1024);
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

// In the page: clicks the button named by its aria-label or text, then resolves with the ms
// until the named condition holds and the frame after it was painted, or -1 after 20 s
// (the page's policy allows no script built from text, so the conditions live here).
const TIMED_CLICK = `
  const [name, until] = arguments;
  const blocks = () => document.querySelectorAll("[data-testid=timeline-block]").length;
  const conditions = {
    blocks: () => blocks() > 0,
    noBlocks: () => blocks() === 0,
    analyzed: () => [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Re-analyze day") &&
      document.querySelectorAll("[data-testid=entry-row]").length > 0,
    any: () => true,
  };
  const ready = conditions[until];
  const nameOf = (el) => (el.getAttribute("aria-label") ?? el.textContent ?? "").replace(/\\s+/g, " ").trim();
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
type Until = "blocks" | "noBlocks" | "analyzed" | "any";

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

/** Clicks the enabled button with this text in the page, when there is one; tells whether it did. */
async function clickIfShown(win: WebKitWindow, text: string): Promise<boolean> {
  return win.session.run<boolean>(
    `const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
     button?.click();
     return Boolean(button);`,
    text,
  );
}

async function toView(win: WebKitWindow, label: string) {
  await win.session.run(
    `[...document.querySelectorAll("nav[aria-label=Main] button")].find((b) => (b.getAttribute("aria-label") ?? b.textContent).trim() === arguments[0])?.click()`,
    label,
  );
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

    // Last: after a click on the timeline, the page answers the driver no more here.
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

// One round of ordinary use: the sample day on an earlier day, analysed and approved,
// days back and forth, an invoice made as a PDF and edited, settings and projects.
async function useRound(win: WebKitWindow, round: number) {
  await toView(win, "Today");
  await win.button("Previous day");
  await clickIfShown(win, "Back to today");
  for (let i = 0; i < 2 + (round % 20); i++) await clickIfShown(win, "Previous day");
  // The day shows its blocks, or the empty day its button for the sample day.
  await win.until(
    `${BLOCKS} > 0 || [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Load a sample day")`,
    "the day",
    { timeoutMs: 60_000 },
  );
  await clickIfShown(win, "Load a sample day");
  await win.until(`${BLOCKS} > 0`, "the day's blocks", { timeoutMs: 60_000 });
  await timedClick(win, "Analyze day", "analyzed").then((ms) => (ms < 0 ? timedClick(win, "Re-analyze day", "analyzed") : ms));
  await clickIfShown(win, "Approve all");
  for (let i = 0; i < 4; i++) {
    await timedClick(win, "Previous day", "any");
    await timedClick(win, "Next day", "any");
  }
  await win.session.run(`document.querySelector("[data-testid=timeline-block]")?.click()`);

  await toView(win, "Invoices");
  await clickIfShown(win, "New invoice");
  await win.waitFor("[role=dialog][aria-label='New invoice']");
  const lines = await win.session.findAll("input[aria-label='Line description']");
  if (lines.length > 0 && (await clickIfShown(win, "Create & save PDF"))) {
    await win.button("Done", { timeoutMs: 60_000 });
    await clickIfShown(win, "Done");
    await win.session.run(`document.querySelector("[role=button][title='Edit invoice']")?.click()`);
    await pause(500);
  }
  await win.session.keys("\uE00C");
  await toView(win, "Projects");
  await toView(win, "Settings");
  await pause(1500);
}

/** A round that fails (a dialog in the way, a slow machine) is counted; the session goes on. */
async function tryRound(win: WebKitWindow, round: number): Promise<boolean> {
  try {
    await useRound(win, round);
    return true;
  } catch (e) {
    console.error(`round ${round}: ${String(e).split("\n")[0]}`);
    await win.session.keys("\uE00C").catch(() => {});
    await win.session.keys("\uE00C").catch(() => {});
    return false;
  }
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
      figure(`pss_after_${mark}_min`, "session", treePssMiB(pid));
      console.log(`  (${round} rounds so far, ${failed} cut short; load ${load()})`);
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
