// @vitest-environment jsdom
// The drafter inside the shell: every request goes through the shell's HTTP module
// and its bridge. The fake bridge plays the native side by forwarding to the fake
// service and pushing the body back as chunk events.
import { installFakeBridge, type Message } from "../../tests/ui/support/api/fakeBridge";
import type { Envelope } from "../api/bridge";
import { draftWithAi } from "./aiDrafts";
import { MODEL_ANSWER_LIMIT, resolveTransport } from "./transport";
import { startScriptedServer, type ScriptedServer } from "../../tests/fakes/scriptedServer";
import { anthropicStream } from "../../tests/fakes/anthropicWire";

const nodeFetch = globalThis.fetch;
let server: ScriptedServer;
beforeEach(async () => {
  server = await startScriptedServer();
});
afterEach(async () => {
  delete window.__PELMOR__;
  delete window.__PELMOR_BUILD__;
  await server.close();
});

const bytesToBase64 = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64");

/** Answers http:fetch like the shell: the head first, then the body as events. */
function nativeSide(allowed: (url: string) => boolean) {
  const bridge = installFakeBridge(async (m: Message): Promise<Envelope> => {
    if (m.cmd !== "http:fetch") return { ok: null };
    const url = m.args.url as string;
    if (!allowed(url)) return { err: `url not allowed on the configured scope: ${url}` };
    const body = m.args.body as string | null;
    const res = await nodeFetch(url, {
      method: m.args.method as string,
      headers: m.args.headers as [string, string][],
      body: body === null ? undefined : Buffer.from(body, "base64"),
    });
    const channel = `http:body:${m.args.rid as number}`;
    void (async () => {
      const reader = res.body!.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        bridge.emit(channel, { chunk: bytesToBase64(value) });
      }
      bridge.emit(channel, { end: true });
    })();
    return { ok: { status: res.status, statusText: res.statusText, url, headers: [...res.headers] } };
  });
  return bridge;
}

const at = (h: number, m: number) => new Date(2026, 11, 14, h, m).getTime() / 1000;
const request = {
  apiKey: "sk-shell",
  gatewayKey: "",
  model: "pelmor-ai",
  blocks: [{ start_ts: at(9, 0), end_ts: at(9, 30), seconds: 1800, app: "Code", idle: false, titles: [] }],
  projects: [],
  date: "2026-12-14",
  rounding: 6,
};

function answer(count: number): string {
  const entries = Array.from({ length: count }, (_, i) => ({
    project: `P${i}`, client: "", description: "d", start: "09:00", end: "09:30",
    minutes: 30, billable: true, confidence: 0.5, sources: [0],
  }));
  return JSON.stringify({ entries });
}

describe("the drafter inside the shell", () => {
  it("uses the page's own fetch in the browser preview", async () => {
    expect(await resolveTransport(false)).toEqual({});
  });

  it("sends to the services' own addresses, or to a test build's stand-in for them", async () => {
    expect((await resolveTransport(true)).endpoints).toBeUndefined();
    window.__PELMOR_BUILD__ = { modelOrigin: "http://127.0.0.1:8791" };
    expect((await resolveTransport(true)).endpoints).toEqual({
      gateway: "http://127.0.0.1:8791/v4/ai",
      anthropic: "http://127.0.0.1:8791/v1",
    });
  });

  it("sends the request through the shell's HTTP component and streams partial drafts", async () => {
    const bridge = nativeSide(() => true);
    server.enqueue(anthropicStream(answer(3), { deltaChars: 8, sliceBytes: 64, delayMs: 3 }));
    const transport = { ...(await resolveTransport(true)), endpoints: { gateway: `${server.origin}/v4/ai`, anthropic: `${server.origin}/v1` } };
    const reports: { count: number; streamDone: boolean }[] = [];
    const entries = await draftWithAi(
      { ...request, onPartial: (p) => reports.push({ count: p.length, streamDone: server.streamsFinished() > 0 }) },
      transport,
    );
    expect(entries).toHaveLength(3);
    expect(reports.map((r) => r.count)).toEqual([1, 2]);
    expect(reports[0].streamDone).toBe(false);
    const fetches = bridge.sent.filter((m) => m.cmd === "http:fetch");
    expect(fetches.map((m) => m.args.url)).toEqual([`${server.origin}/v1/messages`]);
    // The shell stops an answer past the model's bound by itself.
    expect(fetches[0].args.maxBytes).toBe(MODEL_ANSWER_LIMIT);
    expect(server.requests[0].headers["x-api-key"]).toBe("sk-shell");
  });

  it("fails at once with the shell's text when the address is not allowed", async () => {
    const bridge = nativeSide(() => false);
    const transport = { ...(await resolveTransport(true)), endpoints: { gateway: `${server.origin}/v4/ai`, anthropic: `${server.origin}/v1` } };
    await expect(draftWithAi({ ...request, onPartial: () => undefined }, transport)).rejects.toBe(
      `url not allowed on the configured scope: ${server.origin}/v1/messages`,
    );
    expect(bridge.sent.filter((m) => m.cmd === "http:fetch")).toHaveLength(1);
    expect(server.requests).toHaveLength(0);
  });
});
