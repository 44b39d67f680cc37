// Self-update in the real window. Two builds of the WebDriver test program that differ
// only in their version (build/update-e2e/<version>/bin/pelmor, update endpoint a fake
// update server on 127.0.0.1:8797, key build/update-e2e/update.key): the older one,
// installed in the per-version layout, finds the newer one, downloads and verifies it,
// installs it beside itself, offers the restart (also on the page made again after the
// hidden window let the first go), and comes back as the newer program, which then
// removes the older one. A check that fails (nothing listening, a server that stalls, a
// genuine older release announced as newer) lets the hidden window's page go.
// scripts/test-update-e2e runs it; without PELMOR_UPDATE_E2E it is skipped.
import { execFile, execFileSync } from "node:child_process";
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, afterEach, describe, expect, it, onTestFailed } from "vitest";
import { REPO_ROOT } from "./support/paths";
import { openWebKitWindow, type WebKitWindow } from "./webkitWindow";

const BUILDS = process.env.PELMOR_UPDATE_E2E;
const PORT = 8797;
// The hidden window lets its page go after this (shortened for the test).
const RELEASE_AFTER_MS = 2_000;
const run = promisify(execFile);

let win: WebKitWindow | undefined;
let server: Server | undefined;
// Made by the test only: a skipped run leaves nothing behind.
let prefix = "";
let versions = "";

async function closeAll() {
  await win?.close().catch(() => {});
  win = undefined;
  server?.closeAllConnections();
  server?.close();
  server = undefined;
  if (prefix) rmSync(prefix, { recursive: true, force: true });
  prefix = "";
}
afterEach(closeAll);
afterAll(closeAll);

/** The two builds' versions, older first. */
function builtVersions(): [string, string] {
  const found = readdirSync(BUILDS!).filter((name) => /^\d+\.\d+\.\d+$/.test(name));
  const key = (v: string) => v.split(".").map(Number);
  found.sort((a, b) => key(a).reduce((d, n, i) => d || n - key(b)[i]!, 0));
  expect(found).toHaveLength(2);
  return [found[0]!, found[1]!];
}

const build = (version: string) => join(BUILDS!, version, "bin/pelmor");

/** <prefix>/lib/pelmor/<version>/bin/pelmor with current and the program link, as cmake --install lays it out. */
function install(version: string) {
  const bin = join(versions, version, "bin");
  mkdirSync(bin, { recursive: true });
  copyFileSync(build(version), join(bin, "pelmor"));
  symlinkSync(version, join(versions, "current"));
  mkdirSync(join(prefix, "bin"), { recursive: true });
  symlinkSync("../lib/pelmor/current/bin/pelmor", join(prefix, "bin/pelmor"));
}

/**
 * The release of version, signed by the release script: a tar.gz holding
 * bin/pelmor and its manifest. announced: the version the manifest names (a replayed
 * older release names a newer one than it is).
 */
function release(dir: string, version: string, announced = version) {
  const archive = join(dir, `pelmor-${version}.tar.gz`);
  mkdirSync(join(dir, "pkg/bin"), { recursive: true });
  copyFileSync(build(version), join(dir, "pkg/bin/pelmor"));
  execFileSync("tar", ["-czf", archive, "-C", join(dir, "pkg"), "bin"]);
  const url = `http://127.0.0.1:${PORT}/pelmor-${version}.tar.gz`;
  const manifest = JSON.parse(
    execFileSync(join(REPO_ROOT, "scripts/sign-release"), [archive, version, url, join(BUILDS!, "update.key"), "Test release"]).toString(),
  );
  manifest.version = announced;
  writeFileSync(join(dir, "manifest.json"), JSON.stringify(manifest));
}

/** Serves the files of dir; `stall` answers nothing at all. Records each request. */
async function serve(dir: string, requests: string[], stall = false) {
  server = createServer((req, res) => {
    const url = req.url ?? "";
    requests.push(url);
    if (stall) return;
    const file = join(dir, url.slice(1));
    if (!/^\/[\w.-]+$/.test(url) || !existsSync(file)) return void res.writeHead(404).end();
    const body = readFileSync(file);
    res.writeHead(200, { "Content-Length": body.length }).end(body);
  });
  await new Promise<void>((resolve) => server!.listen(PORT, "127.0.0.1", resolve));
}

async function openInstalled(name: string) {
  win = await openWebKitWindow({
    name,
    program: join(prefix, "bin/pelmor"),
    env: { PELMOR_TEST_RELEASE_AFTER_MS: String(RELEASE_AFTER_MS) },
  });
  onTestFailed(async () => void (await win?.shot("failed").catch(() => "")));
  return win;
}

const handles = () => win!.session.send<string[]>("GET", "window/handles");

/** Closes the window as the user does (Alt+F4 through the window manager): it hides. */
async function hide() {
  const visible = async () => (await win!.x11("xdotool", ["search", "--onlyvisible", "--name", "^Pelmor$"]).catch(() => "")).trim();
  const id = (await visible()).split("\n")[0]!;
  await win!.x11("xdotool", ["windowactivate", "--sync", id]);
  await win!.x11("xdotool", ["key", "--clearmodifiers", "alt+F4"]);
  await expect.poll(visible, { timeout: 30_000, interval: 100 }).toBe("");
}

/** Launches the program again, as from the desktop entry: the running one shows its window, with a new page once released. */
async function showAgain() {
  await run(join(prefix, "bin/pelmor"), [], { env: win!.env, timeout: 30_000 });
  await expect.poll(async () => (await handles()).length, { timeout: 30_000, interval: 100 }).toBe(1);
  await win!.session.send("POST", "window", { handle: (await handles())[0] });
}

const released = () => expect.poll(async () => (await handles()).length, { timeout: RELEASE_AFTER_MS * 10, interval: 100 }).toBe(0);

async function openUpdateRow() {
  await (await win!.byName("nav[aria-label=Main] button", "Settings")).click();
  await (await win!.byName("nav[aria-label='Settings sections'] button", "General")).click();
}

const exeOf = (pid: number) => readlinkSync(`/proc/${pid}/exe`);

/** What the program current names says it is: one whole version, the one current names. */
function currentReports(): string {
  return execFileSync(join(versions, "current/bin/pelmor"), ["--version"]).toString().trim();
}

describe.skipIf(!BUILDS)("self-update in the real window", () => {
  it("downloads, verifies, installs and relaunches into the new version", { timeout: 400_000 }, async () => {
    prefix = mkdtempSync(join(tmpdir(), "pelmor-update-"));
    versions = join(prefix, "lib/pelmor");
    const [older, newer] = builtVersions();
    install(older);
    const served = join(prefix, "served");
    release(served, newer);
    const requests: string[] = [];
    await serve(served, requests);

    win = await openInstalled("update");
    const version = () =>
      win!.session.run<string>(`return window.__PELMOR__.post({ cmd: "app:version", args: {} }).then((r) => r.ok)`);
    expect(await version()).toBe(older);
    const pid = await win.programPid();
    expect(exeOf(pid)).toBe(join(versions, older, "bin/pelmor"));

    // The first check runs 20 s after the page starts.
    await win.byName("[role=status] b", `Pelmor ${newer} is ready.`, { timeoutMs: 120_000 });
    await win.shot("update ready");
    expect(requests).toEqual(["/manifest.json", `/pelmor-${newer}.tar.gz`]);
    expect(readlinkSync(join(versions, "current"))).toBe(newer);
    expect(readFileSync(join(versions, newer, "bin/pelmor")).equals(readFileSync(build(newer)))).toBe(true);
    expect(currentReports()).toBe(`Pelmor ${newer}`);
    expect(existsSync(join(versions, older, "bin/pelmor"))).toBe(true);

    // The hidden window lets its page go; the page made again on show knows the update
    // is ready and downloads nothing again.
    await hide();
    await released();
    await showAgain();
    await win.byName("[role=status] b", `Pelmor ${newer} is ready.`, { timeoutMs: 60_000 });
    await openUpdateRow();
    await win.button("Restart to update");
    await win.shot("ready again on the new page");
    expect(requests).toEqual(["/manifest.json", `/pelmor-${newer}.tar.gz`]);
    await (await win.byName("nav[aria-label=Main] button", "Today")).click();

    // The restart execs the program link in the same process: now the newer build.
    await (await win.button("Restart now")).click().catch(() => {});
    await expect.poll(() => exeOf(pid), { timeout: 60_000, interval: 250 }).toBe(join(versions, newer, "bin/pelmor"));
    await win.reattach();
    await win.waitFor("nav[aria-label=Main]", { timeoutMs: 60_000 });
    expect(await version()).toBe(newer);
    // Once it started it removed the version it replaced.
    const installed = () => readdirSync(versions).sort();
    await expect.poll(installed, { timeout: 60_000, interval: 500 }).toEqual([".install.lock", newer, "current"].sort());
    await (await win.byName("nav[aria-label=Main] button", "Settings")).click();
    await win.byName("nav[aria-label='Settings sections'] div", `Pelmor ${newer}`);
    await win.shot("settings after the update");
  });

  it.each([
    ["nothing listens at the endpoint", "unreachable"],
    ["the server accepts and then stalls", "stall"],
    ["a genuine older release is announced as newer", "replay"],
  ] as const)("a check that fails (%s) lets the hidden window's page go", { timeout: 400_000 }, async (_name, kind) => {
    prefix = mkdtempSync(join(tmpdir(), "pelmor-update-"));
    versions = join(prefix, "lib/pelmor");
    const [older, newer] = builtVersions();
    install(older);
    const served = join(prefix, "served");
    const requests: string[] = [];
    if (kind === "replay") {
      release(served, older, newer);
      await serve(served, requests);
    } else if (kind === "stall") {
      await serve(served, requests, true);
    }
    await openInstalled(`update fails ${kind}`);
    await openUpdateRow();
    // The first check runs 20 s after the page starts; a stalled one ends 30 s later.
    await win!.byName("span", "Couldn't check for updates.", { timeoutMs: 120_000 });
    // The shell answers at once: nothing waits on the failed request.
    expect(await win!.session.run<string>(`return window.__PELMOR__.post({ cmd: "app:version", args: {} }).then((r) => r.ok)`)).toBe(older);
    expect(requests).toEqual(kind === "unreachable" ? [] : ["/manifest.json"]);
    expect(readlinkSync(join(versions, "current"))).toBe(older);
    expect(currentReports()).toBe(`Pelmor ${older}`);
    expect(readdirSync(versions).filter((name) => !name.startsWith(".install")).sort()).toEqual([older, "current"].sort());

    await hide();
    await released();
    // The new page remembers how the last check ended.
    await showAgain();
    await openUpdateRow();
    await win!.byName("span", "Couldn't check for updates.", { timeoutMs: 30_000 });
    await win!.shot("check failed, on the new page");
  });
});

describe("a build without an update endpoint", () => {
  it("says updates are off and offers no check", { timeout: 300_000 }, async () => {
    win = await openWebKitWindow({ name: "updates off" });
    await openUpdateRow();
    await win.byName("span", "Updates are off in this build.", { timeoutMs: 30_000 });
    expect(await win.session.run<number>("return document.querySelectorAll('button').length")).toBeGreaterThan(0);
    expect(
      await win.session.run<boolean>(
        "return [...document.querySelectorAll('button')].some((b) => /Check for updates|Restart to update/.test(b.textContent))",
      ),
    ).toBe(false);
    await win.shot("updates off");
  });
});
