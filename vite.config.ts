/// <reference types="vitest/config" />
import { brotliCompressSync } from "node:zlib";
import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

const MAIN_SCRIPT_BUDGET = 300 * 1024;

/** Prints every script's size after Brotli, and whether the main one is within its budget. */
function reportBrotliSizes(): Plugin {
  return {
    name: "pelmor-brotli-sizes",
    apply: "build",
    generateBundle(_options, bundle) {
      const rows: string[] = [];
      for (const file of Object.values(bundle)) {
        if (file.type !== "chunk") continue;
        const size = brotliCompressSync(Buffer.from(file.code)).length;
        rows.push(`  ${file.fileName.padEnd(44)} ${(size / 1024).toFixed(1).padStart(8)} KB br${file.isEntry ? "  (main)" : ""}`);
        if (file.isEntry && size > MAIN_SCRIPT_BUDGET) {
          this.warn(`main script is ${(size / 1024).toFixed(1)} KB after Brotli, over the 300 KB budget`);
        }
      }
      console.log(`\nScripts after Brotli:\n${rows.sort().join("\n")}`);
    },
  };
}

// The page lives in ui/; its build output in dist/ is what the desktop shell embeds.
export default defineConfig({
  root: "ui",
  base: "./",
  plugins: [react(), tailwindcss(), reportBrotliSizes()],
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    target: "es2022",
    reportCompressedSize: false,
    // Heavy libraries sit in chunks loaded on first use; the budget that matters is the main script.
    chunkSizeWarningLimit: 1024,
  },
  test: {
    root: ".",
    include: ["ui/**/*.test.{ts,tsx}", "tests/ui/**/*.test.{ts,tsx}"],
    environment: "jsdom",
    globals: true,
    setupFiles: ["tests/ui/support/setup.ts"],
    // User-event driven tests take seconds on a loaded machine; a slow run is not a failure.
    testTimeout: 20_000,
  },
});
