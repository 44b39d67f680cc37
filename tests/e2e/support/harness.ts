// Bundles a test entry module into one classic script that a page can load, for
// tests that drive interface modules directly in Chromium.
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { build } from "vite";
import { REPO_ROOT } from "./paths";

/** The script text of entry (a path), with its lazily loaded modules inlined. */
export async function bundleScript(entry: string): Promise<string> {
  const outDir = await mkdtemp(join(tmpdir(), "pelmor-harness-"));
  try {
    await build({
      configFile: false,
      root: REPO_ROOT,
      logLevel: "error",
      define: { "process.env.NODE_ENV": JSON.stringify("production") },
      // Under the test runner NODE_ENV is "test", which would pick the development JSX
      // transform while the bundled React is the production one.
      oxc: { jsx: { runtime: "automatic", development: false } },
      build: {
        outDir,
        emptyOutDir: true,
        target: "es2022",
        lib: { entry, formats: ["iife"], name: "harness", fileName: () => "harness.js" },
      },
    });
    return await readFile(join(outDir, "harness.js"), "utf8");
  } finally {
    await rm(outDir, { recursive: true, force: true });
  }
}
