// The AI gateway's language-model wire format (protocol version 4), for the
// scripted server: the answer of a call, its stream parts, and its errors.
import { pieces, sseEvent, type JsonReply, type StreamReply } from "./scriptedServer";
import type { StreamShape } from "./anthropicWire";

const usage = {
  inputTokens: { total: 100, noCache: 100, cacheRead: 0, cacheWrite: 0 },
  outputTokens: { total: 50, text: 50, reasoning: 0 },
};
const finishReason = { unified: "stop", raw: "stop" };

export function gatewayResult(text: string): JsonReply {
  return {
    kind: "json",
    status: 200,
    body: { content: [{ type: "text", text }], finishReason, usage, warnings: [] },
  };
}

/** stream-start, text-start, text-delta…, text-end, finish. */
export function gatewayStream(text: string, shape: StreamShape = {}): StreamReply {
  const deltas = pieces(text, shape.deltaChars ?? 12).slice(0, shape.stopAfterDeltas);
  const parts: unknown[] = [
    { type: "stream-start", warnings: [] },
    { type: "response-metadata", id: "gen_fake", modelId: "fake", timestamp: "2026-12-14T09:00:00.000Z" },
    { type: "text-start", id: "t0" },
    ...deltas.map((delta) => ({ type: "text-delta", id: "t0", delta })),
  ];
  if (shape.errorEvent) parts.push({ type: "error", error: shape.errorEvent });
  else if (shape.stopAfterDeltas === undefined) parts.push({ type: "text-end", id: "t0" }, { type: "finish", finishReason, usage });
  return { kind: "stream", text: parts.map((p) => sseEvent(p)).join(""), sliceBytes: shape.sliceBytes, delayMs: shape.delayMs };
}

/** An HTTP error in the gateway's error form, e.g. 429 "rate_limit_exceeded". */
export function gatewayError(status: number, type: string, message: string, headers?: Record<string, string>): JsonReply {
  return { kind: "json", status, body: { error: { type, message } }, headers };
}
