import { existsSync } from "node:fs";
import { join, resolve } from "node:path";

export const REPO_ROOT = resolve(__dirname, "../../..");
/** The built interface (npm run build). */
export const DIST_DIR = join(REPO_ROOT, "dist");
/** The core's test server (the C++ build; PELMOR_BRIDGE_SERVER names another build of it). */
export const BRIDGE_SERVER = process.env.PELMOR_BRIDGE_SERVER ?? join(REPO_ROOT, "build/bin/bridge-server");

/** Fails with a clear message when a build the end-to-end tests need is missing. */
export function requireBuilt(path: string, how: string): void {
  if (!existsSync(path)) throw new Error(`${path} is missing: ${how} first (scripts/build does both builds)`);
}
