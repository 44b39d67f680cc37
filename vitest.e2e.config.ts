/// <reference types="vitest/config" />
import { defineConfig } from "vite";

// End-to-end tests: headless Debian Chromium through playwright-core, against the
// built interface (dist/) and the real core's bridge-server (build/bin/).
export default defineConfig({
  test: {
    include: ["tests/e2e/**/*.e2e.test.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
