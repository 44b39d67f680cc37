import { defineConfig } from "vite";

// The test page the drafts harness embeds instead of the interface; the output
// folder comes from the build (--outDir).
export default defineConfig({
  root: import.meta.dirname,
  cacheDir: `${import.meta.dirname}/../../../node_modules/.vite/drafts-harness`,
  base: "/",
  logLevel: "warn",
  build: { emptyOutDir: true, target: "es2022", reportCompressedSize: false, chunkSizeWarningLimit: 4096 },
});
