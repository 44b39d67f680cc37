/// <reference types="vitest/config" />
import { defineConfig } from "vite";

// Runs the drafts test against the harness program built by CMake
// (PELMOR_DRAFTS_HARNESS); CTest starts it under its own display.
export default defineConfig({
  // Vitest's cache stays with the project's packages, out of the source tree.
  cacheDir: `${import.meta.dirname}/../../../node_modules/.vite/drafts-harness`,
  test: {
    root: import.meta.dirname,
    include: ["*.test.ts"],
    environment: "node",
    testTimeout: 60_000,
  },
});
