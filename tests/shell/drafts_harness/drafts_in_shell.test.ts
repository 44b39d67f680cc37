// The language-model drafter inside the real shell: the page's requests leave
// through the shell's HTTP component, and partial drafts reach the page while the
// fake service is still writing its answer; a body larger than the shell's window
// arrives whole as the page reads it, and one past the page's bound fails.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { afterEach, expect, it } from "vitest";
import { anthropicStream } from "../../fakes/anthropicWire";
import { startScriptedServer, type ScriptedServer } from "../../fakes/scriptedServer";
import type { HarnessReport } from "./main";

// Set by CTest, which builds the program and gives this test its display.
const harness = process.env.PELMOR_DRAFTS_HARNESS ?? "";

let server: ScriptedServer | undefined;
let child: ChildProcess | undefined;
let home: string | undefined;
afterEach(async () => {
  child?.kill("SIGKILL");
  await server?.close();
  if (home) rmSync(home, { recursive: true, force: true });
});

const draft = (project: string, minutes: number, sources: number[]) => ({
  project, client: "Acme AS", description: `Worked on ${project}.`, start: "09:00", end: "09:40",
  minutes, billable: true, confidence: 0.8, sources,
});

it("streams partial drafts into the page before the answer ends", async () => {
  expect(harness, "PELMOR_DRAFTS_HARNESS names the harness program").not.toBe("");
  const fake = await startScriptedServer(8791);
  server = fake;
  const answer = JSON.stringify({ entries: [draft("ACME", 40, [0]), draft("Mail", 20, [1]), draft("Other", 5, [1])] });
  // Slow enough that a buffered body could only arrive after the stream ended.
  fake.enqueue(anthropicStream(answer, { deltaChars: 8, sliceBytes: 48, delayMs: 60 }));
  const big = "x".repeat(6 * 1024 * 1024);
  fake.enqueue({ kind: "stream", text: big, sliceBytes: 64 * 1024 }, { kind: "stream", text: big, sliceBytes: 64 * 1024 });

  home = mkdtempSync(join(tmpdir(), "pelmor-drafts-"));
  const env: NodeJS.ProcessEnv = { ...process.env, HOME: home };
  for (const name of ["XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"]) delete env[name];
  const program = spawn(harness, [], { env, stdio: ["ignore", "pipe", "inherit"] });
  child = program;

  const partials: { names: string[]; streamEnded: boolean }[] = [];
  const outcomes: HarnessReport[] = [];
  await new Promise<void>((resolve, reject) => {
    program.once("exit", (code) => reject(new Error(`the harness ended early (${code})`)));
    createInterface({ input: program.stdout }).on("line", (line) => {
      if (!line.startsWith("harness ")) return;
      const report = JSON.parse(line.slice("harness ".length)) as HarnessReport;
      if ("partial" in report) partials.push({ names: report.partial, streamEnded: fake.streamsFinished() > 0 });
      else outcomes.push(report);
      if (!("partial" in report || "done" in report)) resolve();
    });
  });

  expect(outcomes).toEqual([
    { done: ["ACME", "Mail", "Other"] },
    { bodies: { whole: 6 * 1024 * 1024, bounded: "response is larger than 1 MiB" } },
  ]);
  expect(partials.map((p) => p.names)).toEqual([["ACME"], ["ACME", "Mail"]]);
  expect(partials[0].streamEnded).toBe(false);
  // One call, sent by the shell's client, not the web view's own fetch (which adds
  // an Origin). Other requests to the port (another program's test) are not ours.
  const calls = fake.requests.filter((r) => r.path === "/v1/messages");
  expect(calls).toHaveLength(1);
  expect(calls[0].method).toBe("POST");
  expect(calls[0].headers["x-api-key"]).toBe("sk-ant-harness");
  expect(calls[0].headers.origin).toBeUndefined();
});
