// Self-update in the real window. Two builds of the WebDriver test program that differ
// only in their version (build/update-e2e/<version>/bin/pelmor, update endpoint a fake
// update server on 127.0.0.1:8797, key build/update-e2e/update.key): the older one,
// installed in the per-version layout, finds the newer one, downloads and verifies it,
// installs it beside itself, offers the restart, and comes back as the newer program,
// which then removes the older one. scripts/test-update-e2e runs it; without
// PELMOR_UPDATE_E2E it is skipped.
import { execFileSync } from "node:child_process";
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
import { afterAll, describe, expect, it, onTestFailed } from "vitest";
import { openWebKitWindow, type WebKitWindow } from "./webkitWindow";

const BUILDS = process.env.PELMOR_UPDATE_E2E;
const PORT = 8797;

let win: WebKitWindow | undefined;
let server: Server | undefined;
// Made by the test only: a skipped run leaves nothing behind.
let prefix = "";
let versions = "";

afterAll(async () => {
  await win?.close().catch(() => {});
  server?.close();
  if (prefix) rmSync(prefix, { recursive: true, force: true });
});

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

/** The release of version: a tar.gz holding bin/pelmor, signed by minisign, and its manifest. */
function release(dir: string, version: string) {
  const archive = join(dir, `pelmor-${version}.tar.gz`);
  mkdirSync(join(dir, "pkg/bin"), { recursive: true });
  copyFileSync(build(version), join(dir, "pkg/bin/pelmor"));
  execFileSync("tar", ["-czf", archive, "-C", join(dir, "pkg"), "bin"]);
  execFileSync("minisign", ["-S", "-s", join(BUILDS!, "update.key"), "-m", archive, "-t", `pelmor ${version}`]);
  const manifest = {
    version,
    notes: "Test release",
    pub_date: "2026-12-16T12:00:00Z",
    platforms: {
      "linux-x86_64": {
        url: `http://127.0.0.1:${PORT}/pelmor-${version}.tar.gz`,
        signature: readFileSync(`${archive}.minisig`).toString("base64"),
      },
    },
  };
  writeFileSync(join(dir, "manifest.json"), JSON.stringify(manifest));
}

const exeOf = (pid: number) => readlinkSync(`/proc/${pid}/exe`);

describe.skipIf(!BUILDS)("self-update in the real window", () => {
  it("downloads, verifies, installs and relaunches into the new version", { timeout: 400_000 }, async () => {
    prefix = mkdtempSync(join(tmpdir(), "pelmor-update-"));
    versions = join(prefix, "lib/pelmor");
    const [older, newer] = builtVersions();
    install(older);
    const served = join(prefix, "served");
    release(served, newer);
    const requests: string[] = [];
    server = createServer((req, res) => {
      const url = req.url ?? "";
      requests.push(url);
      const file = join(served, url.slice(1));
      if (!/^\/[\w.-]+$/.test(url) || !existsSync(file)) return void res.writeHead(404).end();
      const body = readFileSync(file);
      res.writeHead(200, { "Content-Length": body.length }).end(body);
    });
    await new Promise<void>((resolve) => server!.listen(PORT, "127.0.0.1", resolve));

    win = await openWebKitWindow({ name: "update", program: join(prefix, "bin/pelmor") });
    onTestFailed(async () => void (await win?.shot("failed").catch(() => "")));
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
    expect(existsSync(join(versions, older, "bin/pelmor"))).toBe(true);

    // The restart execs the program link in the same process: now the newer build.
    await (await win.button("Restart now")).click().catch(() => {});
    await expect.poll(() => exeOf(pid), { timeout: 60_000, interval: 250 }).toBe(join(versions, newer, "bin/pelmor"));
    await win.reattach();
    await win.waitFor("nav[aria-label=Main]", { timeoutMs: 60_000 });
    expect(await version()).toBe(newer);
    // Once it started it removed the version it replaced.
    const installed = () => readdirSync(versions).sort();
    await expect.poll(installed, { timeout: 60_000, interval: 500 }).toEqual([newer, "current"].sort());
    await (await win.byName("nav[aria-label=Main] button", "Settings")).click();
    await win.byName("nav[aria-label='Settings sections'] div", `Pelmor ${newer}`);
    await win.shot("settings after the update");
  });
});
