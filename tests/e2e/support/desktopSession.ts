// The real desktop binary under its own Xvfb and D-Bus session, driven like a user:
// every control is found by its role and accessible name in the application's
// accessibility tree (AT-SPI) and pressed with the X pointer at its place on the
// screen. Every step waits on what it can see, with a deadline, never on a sleep.
import { execFile, spawn, type ChildProcess } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { promisify } from "node:util";
import { REPO_ROOT, requireBuilt } from "./paths";

const run = promisify(execFile);

/**
 * Waits up to 60 s for the shown "Pelmor" window. xdotool's search fails outright
 * (BadWindow) when a window it walks goes away meanwhile, as the program's
 * short-lived start-up windows do, so a failed search is tried again.
 */
async function windowShown(env: NodeJS.ProcessEnv): Promise<void> {
  const deadline = Date.now() + 60_000;
  for (;;) {
    try {
      const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", "^Pelmor$"], { env, timeout: 10_000 });
      if (stdout.trim() !== "") return;
    } catch (e) {
      if (Date.now() >= deadline) throw e;
    }
    if (Date.now() >= deadline) throw new Error("no shown Pelmor window within 60 s");
    await new Promise((done) => setTimeout(done, 100));
  }
}

/** The desktop binary (PELMOR_BIN names another build of it). */
export const PELMOR = process.env.PELMOR_BIN ?? join(REPO_ROOT, "build/bin/pelmor");
// Debian's own interpreter: the one python3-gi and the AT-SPI bindings are installed for.
const PYTHON = "/usr/bin/python3";
const A11Y_FIND = join(__dirname, "a11y_find.py");

export interface A11yElement {
  x: number;
  y: number;
  width: number;
  height: number;
  states: string[];
}

export interface FindOptions {
  /** 0-based, among the matches in tree order. */
  nth?: number;
  /** AT-SPI state names the element must have, e.g. "enabled", "checked". */
  states?: string[];
  timeoutSecs?: number;
}

export interface DesktopSession {
  /** The environment of the session (display, bus, home) for other X clients. */
  env: NodeJS.ProcessEnv;
  /** Waits until the application shows the element and gives its place and states. */
  find(role: string, name: string, options?: FindOptions): Promise<A11yElement>;
  /** Waits for the element, lets its place settle under the pointer, then clicks it. */
  click(role: string, name: string, options?: FindOptions): Promise<void>;
  /** Polls the X clipboard until it holds the expected text or the deadline passes; gives what it last held. */
  clipboardWhen(expected: string, timeoutMs?: number): Promise<string>;
  close(): Promise<void>;
}

/** Resolves with the first output line of a child that matches; fails when the child ends first. */
export function lineFrom(child: ChildProcess, match: RegExp, what: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    child.once("exit", (code) => reject(new Error(`${what} ended (${code}) before it was ready`)));
    lines.on("line", (line) => {
      if (match.test(line)) resolve(line.trim());
    });
  });
}

/** Ends a child (with its process group when it leads one) and waits for it. */
export async function stop(child: ChildProcess, group = false): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((done) => child.once("exit", done));
  if (group && child.pid) process.kill(-child.pid, "SIGTERM");
  else child.kill("SIGTERM");
  await exited;
}

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));
const centre = (e: A11yElement) => ({ x: Math.round(e.x + e.width / 2), y: Math.round(e.y + e.height / 2) });

/**
 * Starts Xvfb, then the application in a fresh D-Bus session (its accessibility bus
 * comes with it) with HOME as given. Resolves once the window "Pelmor" is mapped.
 */
export async function startDesktop(home: string): Promise<DesktopSession> {
  requireBuilt(PELMOR, "build the core (cmake --build build)");
  const started: { child: ChildProcess; group: boolean }[] = [];
  const close = async () => {
    for (const { child, group } of started.reverse()) await stop(child, group);
  };
  try {
    const xvfb = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "pipe", "ignore"],
    });
    started.push({ child: xvfb, group: false });
    const display = `:${await lineFrom(xvfb, /^\d+$/, "Xvfb")}`;
    const base: NodeJS.ProcessEnv = { PATH: process.env.PATH ?? "/usr/bin:/bin", HOME: home, DISPLAY: display };
    if (process.env.TZ) base.TZ = process.env.TZ;
    // The session's bus address comes first on standard output, then the application runs in it.
    const app = spawn("dbus-run-session", ["--", "sh", "-c", 'echo "bus=$DBUS_SESSION_BUS_ADDRESS"; exec "$0"', PELMOR], {
      env: base,
      detached: true,
      stdio: ["ignore", "pipe", "ignore"],
    });
    started.push({ child: app, group: true });
    const bus = (await lineFrom(app, /^bus=./, "dbus-run-session")).slice("bus=".length);
    const env: NodeJS.ProcessEnv = { ...base, DBUS_SESSION_BUS_ADDRESS: bus };
    await windowShown(env);

    const find = async (role: string, name: string, options: FindOptions = {}): Promise<A11yElement> => {
      const timeoutSecs = options.timeoutSecs ?? 30;
      const args = [A11Y_FIND, "pelmor", role, name, "--nth", String(options.nth ?? 0), "--timeout", String(timeoutSecs)];
      for (const state of options.states ?? []) args.push("--state", state);
      try {
        // The hard limit also ends a search that hangs on an application that stopped answering.
        const { stdout } = await run(PYTHON, args, { env, timeout: (timeoutSecs + 15) * 1000 });
        return JSON.parse(stdout) as A11yElement;
      } catch (e) {
        const stderr = (e as { stderr?: string }).stderr?.trim();
        throw new Error(stderr || String(e));
      }
    };

    const click = async (role: string, name: string, options: FindOptions = {}) => {
      // Rows grow their hover-only buttons under the pointer and enter with a short
      // slide, so the place is read again after the pointer arrives until it holds still.
      let at = centre(await find(role, name, options));
      for (let tries = 0; ; tries++) {
        await run("xdotool", ["mousemove", String(at.x), String(at.y)], { env, timeout: 10_000 });
        await pause(150);
        const now = centre(await find(role, name, options));
        if (now.x === at.x && now.y === at.y) break;
        if (tries === 20) throw new Error(`${role} ${JSON.stringify(name)} never held still`);
        at = now;
      }
      await run("xdotool", ["click", "1"], { env, timeout: 10_000 });
    };

    const clipboardWhen = async (expected: string, timeoutMs = 15_000) => {
      const deadline = Date.now() + timeoutMs;
      let held = "";
      for (;;) {
        try {
          held = (await run("xclip", ["-o", "-selection", "clipboard"], { env, timeout: 5_000 })).stdout;
        } catch {
          held = "";
        }
        if (held === expected || Date.now() >= deadline) return held;
        await pause(200);
      }
    };

    return { env, find, click, clipboardWhen, close };
  } catch (e) {
    await close();
    throw e;
  }
}
