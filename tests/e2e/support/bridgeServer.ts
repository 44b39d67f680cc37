// The real core behind HTTP: build/bin/bridge-server over a fresh database.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { BRIDGE_SERVER, requireBuilt } from "./paths";

export interface BridgeServer {
  /** e.g. http://127.0.0.1:40123 */
  url: string;
  dbPath: string;
  /** Calls one command directly, as the page would. */
  invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<{ ok: T } | { err: string }>;
  close(): Promise<void>;
}

/** Starts the server on a fresh database; it prints its port on its first line. */
export async function startBridgeServer(): Promise<BridgeServer> {
  requireBuilt(BRIDGE_SERVER, "build the core (cmake --build build)");
  const dir = await mkdtemp(join(tmpdir(), "pelmor-core-"));
  const dbPath = join(dir, "pelmor.db");
  const child: ChildProcess = spawn(BRIDGE_SERVER, ["--db", dbPath], { stdio: ["ignore", "pipe", "inherit"] });
  const port = await new Promise<number>((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    child.once("exit", (code) => reject(new Error(`bridge-server exited with ${code} before it printed its port`)));
    lines.once("line", (line) => {
      const n = Number(line.trim());
      if (Number.isInteger(n) && n > 0) resolve(n);
      else reject(new Error(`bridge-server printed ${JSON.stringify(line)} instead of its port`));
    });
  });
  const url = `http://127.0.0.1:${port}`;
  return {
    url,
    dbPath,
    async invoke<T>(cmd: string, args: Record<string, unknown> = {}) {
      const res = await fetch(`${url}/invoke`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ cmd, args }),
      });
      return (await res.json()) as { ok: T } | { err: string };
    },
    async close() {
      if (child.exitCode === null) {
        const exited = new Promise((resolve) => child.once("exit", resolve));
        child.kill("SIGTERM");
        await exited;
      }
      await rm(dir, { recursive: true, force: true });
    },
  };
}
