// Runs every interface benchmark module of bench/ui twice: in Node, and in the
// engine users run — the real desktop window's WebKitGTK, driven over WebDriver
// (the test build pelmor_webdriver; see tests/e2e/webkitWindow.ts). Each module
// is bundled into one file and its top-level code run; whatever it prints is its
// figures. A module is a benchmark unless another module here imports it
// (those are helpers, like days.ts) or it is part of this runner.
//
//   npx jiti bench/ui/runAll.ts            every module, Node then WebKit
//   npx jiti bench/ui/runAll.ts blocks     the named modules only
//
// Without the test build the WebKit figures are skipped with a line saying so.
import { execFile } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { promisify } from "node:util";
import { openWebKitWindow, PELMOR_WEBDRIVER, type WebKitWindow } from "../../tests/e2e/webkitWindow";

const run = promisify(execFile);
const HERE = __dirname;
const RUNNER = new Set(["runAll.ts", "measure.ts"]);
const SCRIPT_TIMEOUT_MS = 10 * 60_000;

/** Benchmark modules: every .ts here that no other module imports. */
export function benchmarkModules(dir = HERE): string[] {
  const files = readdirSync(dir).filter((f) => f.endsWith(".ts") && !f.endsWith(".d.ts"));
  const imported = new Set<string>();
  for (const f of files) {
    const source = readFileSync(join(dir, f), "utf8");
    for (const m of source.matchAll(/from\s+["']\.\/([\w.-]+?)(?:\.ts)?["']/g)) imported.add(`${m[1]}.ts`);
  }
  return files.filter((f) => !RUNNER.has(f) && !imported.has(f)).map((f) => basename(f, ".ts"));
}

async function bundle(module: string, platform: "node" | "browser", outDir: string): Promise<string> {
  const file = join(outDir, `${module}.${platform}.mjs`);
  await run(
    "npx",
    // One file (a module loaded on first use is inlined); images as data: URLs.
    ["rolldown", join(HERE, `${module}.ts`), "--format", "esm", "--platform", platform, "--no-codeSplitting",
      "--moduleTypes", ".png:dataurl", "--file", file],
    { cwd: join(HERE, "../.."), maxBuffer: 16 << 20 },
  );
  return file;
}

async function inNode(file: string): Promise<string> {
  const { stdout, stderr } = await run(process.execPath, [file], { maxBuffer: 16 << 20 });
  return stdout + stderr;
}

// The bundle's top level runs inside an async function (so top-level await
// works) that is part of the script WebDriver runs: the page's
// Content-Security-Policy allows no eval. console.log is collected and handed
// back with the outcome.
function inPage(code: string): string {
  return `
    const done = arguments[arguments.length - 1];
    const lines = [];
    const log = console.log;
    console.log = (...parts) => lines.push(parts.map(String).join(" "));
    (async () => {
${code}
    })()
      .then(() => done({ lines }), (e) => done({ lines, error: String((e && e.stack) || e) }))
      .finally(() => { console.log = log; });
  `;
}

async function inWebKit(win: WebKitWindow, file: string): Promise<string> {
  const code = await readFile(file, "utf8");
  const result = await win.session.send<{ lines: string[]; error?: string }>("POST", "execute/async", {
    script: inPage(code),
    args: [],
  });
  return result.lines.join("\n") + (result.error ? `\nfailed: ${result.error}` : "");
}

async function engineVersion(win: WebKitWindow): Promise<string> {
  const agent = await win.session.run<string>("return navigator.userAgent");
  return /AppleWebKit\/[\d.]+/.exec(agent)?.[0] ?? agent;
}

async function main() {
  const wanted = process.argv.slice(2);
  const modules = benchmarkModules().filter((m) => wanted.length === 0 || wanted.includes(m));
  const work = await mkdtemp(join(tmpdir(), "pelmor-bench-ui-"));
  let failed = false;
  try {
    console.log(`-- Node ${process.version}`);
    for (const m of modules) {
      try {
        console.log((await inNode(await bundle(m, "node", work))).trimEnd());
      } catch (e) {
        failed = true;
        console.log(`${m}: failed in Node: ${String(e)}`);
      }
    }
    if (!existsSync(PELMOR_WEBDRIVER)) {
      console.log(`-- WebKit: skipped, ${PELMOR_WEBDRIVER} is missing (scripts/build makes it)`);
      return;
    }
    const win = await openWebKitWindow({ name: "bench-ui" });
    try {
      await win.session.send("POST", "timeouts", { script: SCRIPT_TIMEOUT_MS });
      // The page's own start-up work is done before anything is timed.
      await win.settle();
      console.log(`-- WebKit, the real window (${await engineVersion(win)})`);
      for (const m of modules) {
        try {
          console.log((await inWebKit(win, await bundle(m, "browser", work))).trimEnd());
        } catch (e) {
          failed = true;
          console.log(`${m}: failed in WebKit: ${String(e)}`);
        }
      }
    } finally {
      await win.close();
    }
  } finally {
    await rm(work, { recursive: true, force: true });
    if (failed) process.exitCode = 1;
  }
}

await main();
