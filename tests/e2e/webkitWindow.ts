// The real desktop window (WebKitGTK) for end-to-end tests, driven over WebDriver.
//
// openWebKitWindow({ name }) starts a private Xvfb with a window manager (openbox,
// so the window has a real title bar and moves like a user's), then WebKitWebDriver
// in a fresh D-Bus session, and asks it for a session on the test build of the
// application (build/bin/pelmor_webdriver; PELMOR_WEBDRIVER_BIN names another), which
// allows automation on its one web view. The application gets a fresh HOME unless
// one is given, and `env` on top (TZ, fake service endpoints, ...); with
// secretService, an unlocked keyring of its own for the secrets it stores.
//
//   const win = await openWebKitWindow({ name: "invoices" });
//   await (await win.button("Export")).click();
//   await win.shot("export dialog");        // test-results/webkit/invoices/01-export-dialog.png
//   await win.close();
//
// Finding: win.waitFor(css) waits until an element is shown; win.button(name) and
// win.byName(css, name) match the accessible name (aria-label, else the text).
// win.session is the plain WebDriver session (see webkitDriver.ts); after the program
// re-executed itself (a restart), win.reattach() gives it a new one. win.x11 runs
// an X client such as xdotool on the same display; win.pageOrigin() gives the
// screen position of the page's top left corner for pointer work through X.
// Screenshots are of the whole page in the window, saved for a person to look at;
// nothing compares pixels. Run tests that use it inside `unshare -n` when other
// tests run at the same time (the driver listens on a loopback port).
import { execFile, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { lineFrom, stop } from "./support/desktopSession";
import { REPO_ROOT, requireBuilt } from "./support/paths";
import type { Entry } from "../../ui/store/types";
import { Element, Session, WebDriverError, type ElementRef } from "./webkitDriver";

const run = promisify(execFile);

export const PELMOR_WEBDRIVER = process.env.PELMOR_WEBDRIVER_BIN ?? join(REPO_ROOT, "build/bin/pelmor_webdriver");
export const SHOTS_ROOT = join(REPO_ROOT, "test-results/webkit");
export const WINDOW_SCREEN = { width: 1440, height: 900 };
const WITH_SECRET_SERVICE = join(REPO_ROOT, "tests/support/with_secret_service");

export interface WebKitWindowOptions {
  /** Names the screenshot folder. */
  name: string;
  /** The application's HOME (its data lives under .local/share); a fresh one when not given. */
  home?: string;
  /** More environment for the application. */
  env?: Record<string, string>;
  /** Leave first-run onboarding showing; by default a fresh HOME is taken past it. */
  onboarding?: boolean;
  /** An unlocked keyring of the window's own on its session bus, for tests that store secrets. */
  secretService?: boolean;
  /** The program to start instead of PELMOR_WEBDRIVER (an installed copy, say). */
  program?: string;
}

export interface WaitOptions {
  timeoutMs?: number;
}

export interface WebKitWindow {
  session: Session;
  home: string;
  /** DISPLAY and D-Bus of the window's session, for X clients. */
  env: NodeJS.ProcessEnv;
  shotsDir: string;
  /** The first shown element that matches, once there is one. */
  waitFor(css: string, options?: WaitOptions): Promise<Element>;
  /** The first shown element matching css whose accessible name is name. */
  byName(css: string, name: string, options?: WaitOptions): Promise<Element>;
  button(name: string, options?: WaitOptions): Promise<Element>;
  /** Waits until the page-side condition (a function body returning a value) is truthy. */
  until<T>(script: string, what: string, options?: WaitOptions): Promise<T>;
  /** Waits until entrances (fade-ups) ran out and the page painted its last change. */
  settle(): Promise<void>;
  /** Saves a numbered screenshot of the window's page; gives its path. */
  shot(step: string): Promise<string>;
  /** Runs an X client on the window's display. */
  x11(command: string, args: string[]): Promise<string>;
  /** Screen position of the page's top left corner. */
  pageOrigin(): Promise<{ x: number; y: number }>;
  /** The process id of the program the driver started (kept across its restarts). */
  programPid(): Promise<number>;
  /** A new session on the same process once it restarted, through its inspector server. */
  reattach(): Promise<void>;
  close(): Promise<void>;
}

/**
 * A fixed-offset zone in which it is now between 19:00 and 20:00, for tests that need
 * a whole working day before now (such as the sample day in the shell).
 */
export function eveningZone(now = new Date()): string {
  const offset = ((19 - now.getUTCHours() + 36) % 24) - 12;
  // The Etc zones count the other way round: Etc/GMT-5 is five hours ahead of UTC.
  return offset === 0 ? "Etc/GMT" : `Etc/GMT${offset > 0 ? "-" : "+"}${Math.abs(offset)}`;
}

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

/** Parent process id of each process. */
function parents(): Map<number, number> {
  const map = new Map<number, number>();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // "pid (comm) state ppid ...": comm may hold spaces and parentheses.
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      map.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // it ended meanwhile
    }
  }
  return map;
}

/** The process and every process under it, as they run now. */
export function processTree(root: number): number[] {
  const parent = parents();
  const keep = new Set([root]);
  for (let grown = true; grown; ) {
    grown = false;
    for (const [pid, ppid] of parent) if (!keep.has(pid) && keep.has(ppid)) (keep.add(pid), (grown = true));
  }
  return [...keep];
}

function environOf(pid: number): Map<string, string> {
  const entries = readFileSync(`/proc/${pid}/environ`, "utf8").split("\0").filter(Boolean);
  return new Map(entries.map((e) => [e.slice(0, e.indexOf("=")), e.slice(e.indexOf("=") + 1)]));
}

async function poll<T>(what: string, timeoutMs: number, attempt: () => Promise<T | undefined>): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const value = await attempt();
      if (value !== undefined && value !== null && value !== false) return value;
    } catch (e) {
      last = e;
    }
    if (Date.now() >= deadline) throw new Error(`timed out waiting for ${what}${last ? ` (${String(last)})` : ""}`);
    await pause(100);
  }
}

// Accessible name as the tests mean it: aria-label, else the trimmed text.
const NAMED = `
  const [css, name, root] = arguments;
  const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== "hidden";
  const nameOf = (el) => (el.getAttribute("aria-label") ?? el.textContent ?? "").replace(/\\s+/g, " ").trim();
  return [...(root ?? document).querySelectorAll(css)].find((el) => shown(el) && nameOf(el) === name) ?? null;
`;

const SETTLED = `
  const running = document.getAnimations().filter((a) => a.playState === "running" && a.effect?.getTiming().iterations !== Infinity);
  if (running.length > 0) return false;
  return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));
`;

/**
 * Starts openbox on the display and waits until it manages the screen. A start that
 * ends or hangs (seen once in CI, on a loaded machine) is tried again; the error
 * names what openbox said.
 */
async function startWindowManager(env: NodeJS.ProcessEnv, started: { child: ChildProcess; group: boolean }[]): Promise<void> {
  for (let attempt = 1; ; attempt++) {
    const wm = spawn("openbox", ["--sm-disable"], { env, stdio: ["ignore", "ignore", "pipe"] });
    started.push({ child: wm, group: false });
    let said = "";
    wm.stderr!.on("data", (chunk: Buffer) => void (said += chunk.toString()));
    const ended = () => wm.exitCode !== null || wm.signalCode !== null;
    try {
      const state = await poll("the window manager", 15_000, async () => {
        if (ended()) return "ended";
        const { stdout } = await run("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { env });
        return /window id/.test(stdout) ? "ready" : undefined;
      });
      if (state === "ready") return;
      throw new Error(`openbox ended (${wm.exitCode ?? wm.signalCode})`);
    } catch (e) {
      await stop(wm);
      if (attempt === 3) throw new Error(`${(e as Error).message}; openbox said: ${said.trim() || "nothing"}`);
    }
  }
}

export async function openWebKitWindow(options: WebKitWindowOptions): Promise<WebKitWindow> {
  const program = options.program ?? PELMOR_WEBDRIVER;
  requireBuilt(program, "build the core (cmake --build build)");
  const started: { child: ChildProcess; group: boolean }[] = [];
  const owned: string[] = [];
  let session: Session | undefined;
  const sessions: Session[] = [];
  const close = async () => {
    for (const opened of sessions.reverse()) await opened.close().catch(() => {});
    for (const { child, group } of started.reverse()) await stop(child, group);
    for (const dir of owned) await rm(dir, { recursive: true, force: true });
  };
  try {
    const home = options.home ?? (await mkdtemp(join(tmpdir(), "pelmor-webkit-")));
    if (!options.home) owned.push(home);
    const size = `${WINDOW_SCREEN.width}x${WINDOW_SCREEN.height}x24`;
    const xvfb = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp"], {
      stdio: ["ignore", "pipe", "ignore"],
    });
    started.push({ child: xvfb, group: false });
    const display = `:${await lineFrom(xvfb, /^\d+$/, "Xvfb")}`;
    const base: NodeJS.ProcessEnv = {
      PATH: process.env.PATH ?? "/usr/bin:/bin",
      HOME: home,
      DISPLAY: display,
      LANG: "C.UTF-8",
      ...(process.env.TZ ? { TZ: process.env.TZ } : {}),
      ...options.env,
    };
    await startWindowManager(base, started);

    const port = await freePort();
    const keyring = options.secretService ? [WITH_SECRET_SERVICE] : [];
    const driver = spawn(
      "dbus-run-session",
      ["--", ...keyring, "sh", "-c", 'echo "bus=$DBUS_SESSION_BUS_ADDRESS"; exec WebKitWebDriver --port="$0"', String(port)],
      // The keyring goes on the bus dbus-run-session has just made, in the window's HOME.
      { env: options.secretService ? { ...base, PELMOR_PRIVATE_BUS: "1" } : base, detached: true, stdio: ["ignore", "pipe", "inherit"] },
    );
    started.push({ child: driver, group: true });
    const bus = (await lineFrom(driver, /^bus=./, "dbus-run-session")).slice("bus=".length);
    const env: NodeJS.ProcessEnv = { ...base, DBUS_SESSION_BUS_ADDRESS: bus };
    const connect = async (driverPort: number, capabilities: Record<string, unknown>) => {
      const driverUrl = `http://127.0.0.1:${driverPort}`;
      await poll("WebKitWebDriver", 20_000, async () => {
        const res = await fetch(`${driverUrl}/status`);
        return ((await res.json()) as { value?: { ready?: boolean } }).value?.ready;
      });
      session = await Session.create(driverUrl, capabilities);
      sessions.push(session);
    };
    await connect(port, { "webkitgtk:browserOptions": { binary: program, args: [] } });
    const s = () => session!;

    const shotsDir = join(SHOTS_ROOT, options.name.replace(/[^\w-]+/g, "-"));
    rmSync(shotsDir, { recursive: true, force: true });
    mkdirSync(shotsDir, { recursive: true });
    console.log(`screenshots of the real window (${options.name}): ${shotsDir}`);
    let shots = 0;

    const byName = (css: string, name: string, o: WaitOptions = {}) =>
      poll(`${css} named ${JSON.stringify(name)}`, o.timeoutMs ?? 30_000, async () => {
        const ref = await s().run<ElementRef | null>(NAMED, css, name);
        return ref ? new Element(s(), ref) : undefined;
      });

    const programPid = async () => {
      const tree = parents();
      // dbus-run-session → (the keyring's script →) WebKitWebDriver → the program.
      const under = (pid: number): boolean => {
        const parent = tree.get(pid);
        return parent === driver.pid || (parent !== undefined && parent > 1 && under(parent));
      };
      const isDriver = (pid: number) => readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebDriver");
      const webDriver = [...tree].find(([pid]) => under(pid) && isDriver(pid));
      const child = webDriver && [...tree].find(([, parent]) => parent === webDriver[0]);
      if (!child) throw new Error("the program is not running under the driver");
      return child[0];
    };

    const win: WebKitWindow = {
      get session() {
        return s();
      },
      home,
      env,
      shotsDir,
      waitFor: (css, o = {}) =>
        poll(css, o.timeoutMs ?? 30_000, async () => {
          for (const el of await s().findAll(css)) {
            if ((await el.rect()).width > 0) return el;
          }
          return undefined;
        }),
      byName,
      button: (name, o) => byName("button, [role=button]", name, o),
      until: <T>(script: string, what: string, o: WaitOptions = {}) =>
        poll<T>(what, o.timeoutMs ?? 30_000, async () => (await s().run<T>(script)) ?? undefined),
      settle: async () => {
        await win.until(SETTLED, "the page to settle", { timeoutMs: 10_000 });
      },
      shot: async (step) => {
        await win.settle();
        const file = join(shotsDir, `${String(++shots).padStart(2, "0")}-${step.replace(/[^\w-]+/g, "-")}.png`);
        writeFileSync(file, Buffer.from(await s().screenshot(), "base64"));
        return file;
      },
      x11: async (command, args) => (await run(command, args, { env, timeout: 15_000 })).stdout,
      pageOrigin: async () => {
        const id = (await win.x11("xdotool", ["search", "--onlyvisible", "--name", "^Pelmor$"])).trim().split("\n")[0]!;
        const geometry = await win.x11("xdotool", ["getwindowgeometry", "--shell", id]);
        const value = (key: string) => Number(new RegExp(`^${key}=(-?\\d+)`, "m").exec(geometry)?.[1]);
        return { x: value("X"), y: value("Y") };
      },
      programPid,
      reattach: async () => {
        const target = await poll("the restarted program's inspector server", 60_000, async () =>
          environOf(await programPid()).get("WEBKIT_INSPECTOR_SERVER"),
        );
        const again = await freePort();
        const attached = spawn("WebKitWebDriver", [`--port=${again}`, `--target=${target}`], {
          env,
          detached: true,
          stdio: ["ignore", "ignore", "inherit"],
        });
        started.push({ child: attached, group: true });
        await poll("a session on the restarted program", 60_000, async () => {
          await connect(again, {});
          return true;
        });
      },
      close,
    };
    await win.waitFor("nav[aria-label=Main]", { timeoutMs: 60_000 });
    if (!options.onboarding) await skipOnboarding(win);
    return win;
  } catch (e) {
    await close();
    throw e instanceof WebDriverError ? new Error(`WebDriver: ${e.message}`) : e;
  }
}

/** Today's entries as the core stores them, asked through the page's own bridge. */
export function todaysEntries(win: WebKitWindow): Promise<Entry[]> {
  return win.session.run<Entry[]>(`
    const d = new Date();
    const date = d.getFullYear() + "-" + String(d.getMonth() + 1).padStart(2, "0") + "-" + String(d.getDate()).padStart(2, "0");
    return window.__PELMOR__.post({ cmd: "entries_for_date", args: { date } }).then((r) => r.ok);
  `);
}

/** Resizes the window and waits until the page has the new size. */
export async function resizeWindow(win: WebKitWindow, width: number, height: number): Promise<void> {
  await win.session.run(`return window.__PELMOR__.post({ cmd: "window:set_size", args: { width: ${width}, height: ${height} } })`);
  await win.until(`return innerWidth === ${width} && innerHeight === ${height}`, `the window at ${width} × ${height}`);
}

/** Takes a shot at the working size and at the smallest, then goes back to the working size. */
export async function shotAtBothSizes(win: WebKitWindow, name: string): Promise<void> {
  await win.shot(`${name} 1100x720`);
  await resizeWindow(win, 880, 600);
  await win.shot(`${name} 880x600`);
  await resizeWindow(win, 1100, 720);
}

/** Loads the sample day into an empty today and analyses it (by rules when no key is set). */
export async function analyzeSampleDay(win: WebKitWindow): Promise<void> {
  await (await win.button("Load a sample day")).click();
  const analyze = await win.button("Analyze day");
  await poll("Analyze day enabled", 30_000, async () => ((await analyze.enabled()) ? true : undefined));
  await analyze.click();
  await win.byName("button", "Re-analyze day", { timeoutMs: 60_000 });
}

/**
 * A window whose save dialog answers with paths in a folder of its own, in the
 * evening where it runs (so the sample day lies wholly before now), on an empty day.
 */
export async function openSavingWindow(name: string): Promise<{ win: WebKitWindow; saveDir: string; close: () => Promise<void> }> {
  const saveDir = await mkdtemp(join(tmpdir(), "pelmor-saved-"));
  const win = await openWebKitWindow({ name, env: { TZ: eveningZone(), PELMOR_TEST_SAVE_DIR: saveDir } });
  await emptyToday(win);
  return {
    win,
    saveDir,
    close: async () => {
      await win.close();
      await rm(saveDir, { recursive: true, force: true });
    },
  };
}

/**
 * Pauses the sampler and clears what it recorded, so that today stays empty until a
 * test loads the sample day; gives the empty day's "Load a sample day" button.
 */
export async function emptyToday(win: WebKitWindow): Promise<Element> {
  await win.session.run(`
    const post = (cmd, args) => window.__PELMOR__.post({ cmd, args });
    return post("set_paused", { paused: true })
      .then(() => post("clear_spans", { startTs: 0, endTs: Math.ceil(Date.now() / 1000) + 3600 }))
      .then(() => location.reload());
  `);
  return win.button("Load a sample day", { timeoutMs: 60_000 });
}

/**
 * Takes a fresh HOME past onboarding as a user would leave it: onboarded stored, the
 * window back at its working size and resizable, the page loaded again.
 */
async function skipOnboarding(win: WebKitWindow) {
  const onboarded = await win.session.run<boolean>(
    `return window.__PELMOR__.post({ cmd: "get_settings", args: {} }).then((r) => r.ok?.onboarded === "1")`,
  );
  if (onboarded) return;
  // It shows once the window has shrunk for it; only then is the size ours to set.
  await win.waitFor("[role=dialog][aria-label='Welcome to Pelmor']", { timeoutMs: 60_000 });
  await win.session.run(`
    const post = (cmd, args) => window.__PELMOR__.post({ cmd, args });
    return post("set_setting", { key: "onboarded", value: "1" })
      .then(() => post("window:set_resizable", { resizable: true }))
      .then(() => post("window:set_size", { width: 1100, height: 720 }))
      .then(() => post("window:set_min_size", { width: 880, height: 600 }))
      .then(() => post("window:center", {}))
      .then(() => location.reload());
  `);
  await win.until(
    `return document.readyState === "complete" && !!document.querySelector("nav[aria-label=Main]") && !document.querySelector("[role=dialog][aria-label='Welcome to Pelmor']")`,
    "the page past onboarding",
    { timeoutMs: 60_000 },
  );
}
