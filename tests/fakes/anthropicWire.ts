// The Anthropic Messages API's wire format, for the scripted server.
import { pieces, sseEvent, type JsonReply, type StreamReply } from "./scriptedServer";

/** The non-streamed answer carrying `text` as its one text block. */
export function anthropicMessage(text: string, model = "claude-haiku-4-5"): JsonReply {
  return {
    kind: "json",
    status: 200,
    body: {
      id: "msg_fake",
      type: "message",
      role: "assistant",
      model,
      content: [{ type: "text", text }],
      stop_reason: "end_turn",
      stop_sequence: null,
      usage: { input_tokens: 100, output_tokens: 50 },
    },
  };
}

export interface StreamShape {
  /** Characters per text delta. */
  deltaChars?: number;
  sliceBytes?: number;
  delayMs?: number;
  /** Stop after this many text deltas, without the closing events. */
  stopAfterDeltas?: number;
  /** An error event after the deltas instead of the closing events. */
  errorEvent?: { type: string; message: string };
}

/** message_start … message_stop carrying `text` in text deltas. */
export function anthropicStream(text: string, shape: StreamShape = {}, model = "claude-haiku-4-5"): StreamReply {
  const deltas = pieces(text, shape.deltaChars ?? 12).slice(0, shape.stopAfterDeltas);
  const events = [
    sseEvent(
      {
        type: "message_start",
        message: {
          id: "msg_fake", type: "message", role: "assistant", model, content: [],
          stop_reason: null, stop_sequence: null, usage: { input_tokens: 100, output_tokens: 1 },
        },
      },
      "message_start",
    ),
    sseEvent({ type: "content_block_start", index: 0, content_block: { type: "text", text: "" } }, "content_block_start"),
    sseEvent({ type: "ping" }, "ping"),
    ...deltas.map((d) => sseEvent({ type: "content_block_delta", index: 0, delta: { type: "text_delta", text: d } }, "content_block_delta")),
  ];
  if (shape.errorEvent) {
    events.push(sseEvent({ type: "error", error: shape.errorEvent }, "error"));
  } else if (shape.stopAfterDeltas === undefined) {
    events.push(
      sseEvent({ type: "content_block_stop", index: 0 }, "content_block_stop"),
      sseEvent({ type: "message_delta", delta: { stop_reason: "end_turn", stop_sequence: null }, usage: { output_tokens: 50 } }, "message_delta"),
      sseEvent({ type: "message_stop" }, "message_stop"),
    );
  }
  return { kind: "stream", text: events.join(""), sliceBytes: shape.sliceBytes, delayMs: shape.delayMs };
}

/** An HTTP error in the API's error form, e.g. 429 "rate_limit_error". */
export function anthropicError(status: number, type: string, message: string, headers?: Record<string, string>): JsonReply {
  return { kind: "json", status, body: { type: "error", error: { type, message } }, headers };
}
