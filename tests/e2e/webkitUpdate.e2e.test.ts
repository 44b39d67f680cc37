// Self-update in the real window: a test build whose update endpoint is a fake update
// server on 127.0.0.1:8797, installed in the per-version layout, finds 0.2.0, downloads
// and verifies it, installs it beside itself, offers the restart, and comes back as the
// new version, which then removes the old one. It needs that build and its signing key
// (scripts/test-update-e2e makes both); without them it is skipped.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readlinkSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it, onTestFailed } from "vitest";
import { openWebKitWindow, type WebKitWindow } from "./webkitWindow";

const BIN = process.env.PELMOR_UPDATE_E2E_BIN;
const KEY = process.env.PELMOR_UPDATE_E2E_KEY;
const PORT = 8797;

let win: WebKitWindow | undefined;
let server: Server | undefined;
const prefix = mkdtempSync(join(tmpdir(), "pelmor-update-"));

afterAll(async () => {
  await win?.close().catch(() => {});
  server?.close();
  rmSync(prefix, { recursive: true, force: true });
});

/** <prefix>/lib/pelmor/<version>/bin/pelmor with current and the program link, as cmake --install lays it out. */
function install(version: string) {
  const bin = join(prefix, "lib/pelmor", version, "bin");
  mkdirSync(bin, { recursive: true });
  copyFileSync(BIN!, join(bin, "pelmor"));
  execFileSync("chmod", ["755", join(bin, "pelmor")]);
  symlinkSync(version, join(prefix, "lib/pelmor/current"));
  mkdirSync(join(prefix, "bin"), { recursive: true });
  symlinkSync("../lib/pelmor/current/bin/pelmor", join(prefix, "bin/pelmor"));
}

/** The 0.2.0 release: a tar.gz holding bin/pelmor, signed by minisign, and its manifest. */
function release(dir: string) {
  mkdirSync(join(dir, "pkg/bin"), { recursive: true });
  copyFileSync(BIN!, join(dir, "pkg/bin/pelmor"));
  execFileSync("tar", ["-czf", join(dir, "pelmor-0.2.0.tar.gz"), "-C", join(dir, "pkg"), "bin"]);
  execFileSync("minisign", ["-S", "-s", KEY!, "-m", join(dir, "pelmor-0.2.0.tar.gz"), "-t", "pelmor 0.2.0"]);
  const signature = readFileSync(join(dir, "pelmor-0.2.0.tar.gz.minisig")).toString("base64");
  const manifest = {
    version: "0.2.0",
    notes: "Test release",
    pub_date: "2026-12-16T12:00:00Z",
    platforms: { "linux-x86_64": { url: `http://127.0.0.1:${PORT}/pelmor-0.2.0.tar.gz`, signature } },
  };
  writeFileSync(join(dir, "manifest.json"), JSON.stringify(manifest));
}

describe.skipIf(!BIN || !KEY)("self-update in the real window", () => {
  it("downloads, verifies, installs and relaunches into the new version", { timeout: 300_000 }, async () => {
    install("0.1.3");
    const served = join(prefix, "served");
    release(served);
    const requests: string[] = [];
    server = createServer((req, res) => {
      requests.push(req.url ?? "");
      const file = join(served, (req.url ?? "/").slice(1));
      if (!/^\/[\w.-]+$/.test(req.url ?? "") || !existsSync(file)) return void res.writeHead(404).end();
      const body = readFileSync(file);
      res.writeHead(200, { "Content-Length": body.length }).end(body);
    });
    await new Promise<void>((resolve) => server!.listen(PORT, "127.0.0.1", resolve));

    process.env.PELMOR_WEBDRIVER_BIN = join(prefix, "bin/pelmor");
    win = await openWebKitWindow({ name: "update" });
    onTestFailed(async () => void (await win?.shot("failed").catch(() => "")));
    // The first check runs 20 s after the page starts.
    await win.waitFor("[role=status]", { timeoutMs: 90_000 });
    await win.byName("[role=status] b", "Pelmor 0.2.0 is ready.");
    await win.shot("update ready");
    expect(requests).toEqual(["/manifest.json", "/pelmor-0.2.0.tar.gz"]);
    expect(readlinkSync(join(prefix, "lib/pelmor/current"))).toBe("0.2.0");
    expect(existsSync(join(prefix, "lib/pelmor/0.1.3/bin/pelmor"))).toBe(true);

    await (await win.button("Restart now")).click().catch(() => {});
    // The new version started: it removed the one it replaced.
    await expect.poll(() => existsSync(join(prefix, "lib/pelmor/0.1.3")), { timeout: 60_000, interval: 500 }).toBe(false);
    expect(existsSync(join(prefix, "lib/pelmor/0.2.0/bin/pelmor"))).toBe(true);
  });
});
