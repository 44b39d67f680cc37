// The real core behind HTTP: build/bin/bridge-server over a fresh database (or a
// given one). Every call carries the token the server printed for this run.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { BRIDGE_SERVER, requireBuilt } from "./paths";

/** The header that carries the run's token; bridge-server refuses a request without it. */
export const BRIDGE_TOKEN_HEADER = "X-Bridge-Token";

/** Where a page or a test reaches the core. */
export interface BridgeAddress {
  /** e.g. http://127.0.0.1:40123 */
  url: string;
  token: string;
}

export interface BridgeServer extends BridgeAddress {
  dbPath: string;
  /** Calls one command directly, as the page would. */
  invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<{ ok: T } | { err: string }>;
  close(): Promise<void>;
}

/** The port and token of the server's first line, "PORT TOKEN". */
function readFirstLine(child: ChildProcess): Promise<{ port: number; token: string }> {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    child.once("exit", (code) => reject(new Error(`bridge-server exited with ${code} before it printed its port`)));
    lines.once("line", (line) => {
      const match = /^(\d+) ([0-9a-f]{32})$/.exec(line.trim());
      if (match) resolve({ port: Number(match[1]), token: match[2] });
      else reject(new Error(`bridge-server printed ${JSON.stringify(line)} instead of its port and token`));
    });
  });
}

/**
 * Starts the server on a fresh database in a folder of its own (removed on close),
 * or on `dbPath` when given (left in place).
 */
export async function startBridgeServer(options: { dbPath?: string } = {}): Promise<BridgeServer> {
  requireBuilt(BRIDGE_SERVER, "build the core (cmake --build build)");
  const dir = options.dbPath ? null : await mkdtemp(join(tmpdir(), "pelmor-core-"));
  const dbPath = options.dbPath ?? join(dir!, "pelmor.db");
  const child: ChildProcess = spawn(BRIDGE_SERVER, ["--db", dbPath], { stdio: ["ignore", "pipe", "inherit"] });
  const { port, token } = await readFirstLine(child);
  const url = `http://127.0.0.1:${port}`;
  return {
    url,
    token,
    dbPath,
    async invoke<T>(cmd: string, args: Record<string, unknown> = {}) {
      const res = await fetch(`${url}/invoke`, {
        method: "POST",
        headers: { "Content-Type": "application/json", [BRIDGE_TOKEN_HEADER]: token },
        body: JSON.stringify({ cmd, args }),
      });
      return (await res.json()) as { ok: T } | { err: string };
    },
    async close() {
      if (child.exitCode === null && child.signalCode === null) {
        const exited = new Promise((resolve) => child.once("exit", resolve));
        child.kill("SIGTERM");
        await exited;
      }
      if (dir) await rm(dir, { recursive: true, force: true });
    },
  };
}
