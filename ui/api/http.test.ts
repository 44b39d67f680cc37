import { afterEach, describe, expect, it } from "vitest";
import type { Envelope } from "./bridge";
import { installFakeBridge, type FakeBridge, type Message } from "../../tests/ui/support/api/fakeBridge";
import { fetch } from "./http";

afterEach(() => {
  delete window.__PELMOR__;
});

const okHead = (status = 200, headers: [string, string][] = [["content-type", "text/event-stream"]]) => ({
  ok: { status, statusText: "OK", url: "https://api.anthropic.com/v1/messages", headers },
});
const b64 = (text: string) => btoa(text);
const channelOf = (m: Message) => `http:body:${m.args.rid as number}`;

/** A bridge whose http:fetch waits until the test answers it. */
function pendingBridge(): FakeBridge & { answerHead: (e: Envelope) => void; fetchMessage: () => Message } {
  let answerHead: (e: Envelope) => void = () => {};
  const bridge = installFakeBridge((m) =>
    m.cmd === "http:fetch" ? new Promise<Envelope>((resolve) => (answerHead = resolve)) : { ok: null },
  );
  const fetchMessage = () => {
    const m = bridge.sent.find((s) => s.cmd === "http:fetch");
    if (!m) throw new Error("no http:fetch sent");
    return m;
  };
  return Object.assign(bridge, { answerHead: (e: Envelope) => answerHead(e), fetchMessage });
}

const tick = () => new Promise((r) => setTimeout(r, 0));

describe("fetch through the shell", () => {
  it("passes method, headers and body, and streams the body chunk by chunk", async () => {
    const bridge = pendingBridge();
    const pending = fetch("https://api.anthropic.com/v1/messages", {
      method: "POST",
      headers: { "x-api-key": "k", "content-type": "application/json" },
      body: '{"stream":true}',
    });
    await tick();
    const sent = bridge.fetchMessage();
    expect(sent.args).toMatchObject({
      url: "https://api.anthropic.com/v1/messages",
      method: "POST",
      body: b64('{"stream":true}'),
    });
    expect(sent.args.headers).toEqual(expect.arrayContaining([["x-api-key", "k"], ["content-type", "application/json"]]));

    bridge.answerHead(okHead());
    const response = await pending;
    expect(response).toBeInstanceOf(Response);
    expect(response.status).toBe(200);
    expect(response.headers.get("content-type")).toBe("text/event-stream");
    expect(response.url).toBe("https://api.anthropic.com/v1/messages");

    const reader = response.body!.getReader();
    const decoder = new TextDecoder();
    bridge.emit(channelOf(sent), { chunk: b64("data: one\n\n") });
    // The first event is readable before the second exists.
    expect(decoder.decode((await reader.read()).value)).toBe("data: one\n\n");
    bridge.emit(channelOf(sent), { chunk: b64("data: two\n\n") });
    expect(decoder.decode((await reader.read()).value)).toBe("data: two\n\n");
    bridge.emit(channelOf(sent), { end: true });
    expect((await reader.read()).done).toBe(true);
    expect(bridge.listenerCount()).toBe(0);
  });

  it("rejects a refused URL with the shell's text and leaves no listener behind", async () => {
    const bridge = installFakeBridge((m) =>
      m.cmd === "http:fetch" ? { err: `url not allowed on the configured scope: ${m.args.url as string}` } : { ok: null },
    );
    await expect(fetch("https://evil.example/feed.ics")).rejects.toBe(
      "url not allowed on the configured scope: https://evil.example/feed.ics",
    );
    expect(bridge.listenerCount()).toBe(0);
  });

  it("fails the body with the shell's text when the transfer breaks", async () => {
    const bridge = installFakeBridge((m) => (m.cmd === "http:fetch" ? okHead() : { ok: null }));
    const response = await fetch("https://api.anthropic.com/v1/messages");
    bridge.emit(channelOf(bridge.sent[0]), { chunk: b64("partial") });
    bridge.emit(channelOf(bridge.sent[0]), { error: "request failed: Connection reset" });
    await expect(response.text()).rejects.toBe("request failed: Connection reset");
  });

  it.each([204, 304])("gives status %i a null body", async (status) => {
    installFakeBridge((m) => (m.cmd === "http:fetch" ? okHead(status, []) : { ok: null }));
    const response = await fetch("https://www.googleapis.com/x");
    expect(response.status).toBe(status);
    expect(response.body).toBeNull();
  });

  it("sends no body for GET and uses a fresh id per request", async () => {
    const bridge = installFakeBridge((m) => (m.cmd === "http:fetch" ? okHead() : { ok: null }));
    await fetch("https://www.googleapis.com/a");
    await fetch(new URL("https://www.googleapis.com/b"));
    const [a, b] = bridge.sent;
    expect(a.args.body).toBeNull();
    expect(a.args.method).toBe("GET");
    expect(b.args.url).toBe("https://www.googleapis.com/b");
    expect(a.args.rid).not.toBe(b.args.rid);
  });
});

describe("holding the shell to what the page reads", () => {
  it("passes the caller's byte bound, and none when it gives none", async () => {
    const bridge = installFakeBridge((m) => (m.cmd === "http:fetch" ? okHead() : { ok: null }));
    await fetch("https://calendar.google.com/feed.ics", { maxBytes: 20 * 1024 * 1024 });
    await fetch("https://calendar.google.com/feed.ics");
    expect(bridge.sent[0].args.maxBytes).toBe(20 * 1024 * 1024);
    expect(bridge.sent[1].args).not.toHaveProperty("maxBytes");
  });

  it("acknowledges what the reader has taken, not what has arrived, in steps of 256 KiB", async () => {
    const bridge = installFakeBridge((m) => (m.cmd === "http:fetch" ? okHead() : { ok: null }));
    const response = await fetch("https://calendar.google.com/feed.ics");
    const channel = channelOf(bridge.sent[0]);
    const acks = () => bridge.sent.filter((m) => m.cmd === "http:ack").map((m) => m.args);
    const piece = (kib: number) => ({ chunk: b64("x".repeat(kib * 1024)) });
    const reader = response.body!.getReader();

    for (let i = 0; i < 3; i++) bridge.emit(channel, piece(128));
    await tick();
    expect(acks()).toEqual([]);
    for (let i = 0; i < 3; i++) expect((await reader.read()).value!.byteLength).toBe(128 * 1024);
    // The reader now waits on an empty queue: all three were taken.
    const next = reader.read();
    await tick();
    expect(acks()).toEqual([{ rid: bridge.sent[0].args.rid, bytes: 384 * 1024 }]);

    bridge.emit(channel, piece(64));
    await next;
    const last = reader.read();
    await tick();
    expect(acks()).toHaveLength(1); // 64 KiB is under a step
    bridge.emit(channel, { end: true });
    expect((await last).done).toBe(true);
    expect(acks()).toHaveLength(1);
  });
});

describe("cancelling", () => {
  it("an already aborted signal sends nothing", async () => {
    const bridge = installFakeBridge();
    const controller = new AbortController();
    controller.abort();
    await expect(fetch("https://api.anthropic.com/", { signal: controller.signal })).rejects.toMatchObject({
      name: "AbortError",
    });
    expect(bridge.sent).toHaveLength(0);
  });

  it("an abort before the head rejects with AbortError and cancels the request", async () => {
    const bridge = pendingBridge();
    const controller = new AbortController();
    const pending = fetch("https://api.anthropic.com/", { signal: controller.signal });
    await tick();
    controller.abort();
    await expect(pending).rejects.toMatchObject({ name: "AbortError" });
    expect(bridge.sent.map((m) => m.cmd)).toEqual(["http:fetch", "http:cancel"]);
    expect(bridge.sent[1].args.rid).toBe(bridge.fetchMessage().args.rid);
    expect(bridge.listenerCount()).toBe(0);
  });

  it("an abort while the body streams errors the body and cancels the transfer", async () => {
    const bridge = installFakeBridge((m) => (m.cmd === "http:fetch" ? okHead() : { ok: null }));
    const controller = new AbortController();
    const response = await fetch("https://api.anthropic.com/", { signal: controller.signal });
    const reader = response.body!.getReader();
    controller.abort();
    await expect(reader.read()).rejects.toMatchObject({ name: "AbortError" });
    expect(bridge.sent.map((m) => m.cmd)).toEqual(["http:fetch", "http:cancel"]);
  });

  it("cancelling the body cancels the transfer once", async () => {
    const bridge = installFakeBridge((m) => (m.cmd === "http:fetch" ? okHead() : { ok: null }));
    const response = await fetch("https://api.anthropic.com/");
    await response.body!.cancel();
    await tick();
    expect(bridge.sent.map((m) => m.cmd)).toEqual(["http:fetch", "http:cancel"]);
    expect(bridge.listenerCount()).toBe(0);
  });
});
