// A language-model service, as a fetch, that opens an Anthropic stream and then
// writes only what the test pushes (pings, say): a call to it never ends by itself.
import { sseEvent } from "./scriptedServer";

/** message_start and the opening of the answer's text block. */
export const OPENING =
  sseEvent(
    {
      type: "message_start",
      message: {
        id: "m", type: "message", role: "assistant", model: "claude-haiku-4-5", content: [],
        stop_reason: null, stop_sequence: null, usage: { input_tokens: 1, output_tokens: 1 },
      },
    },
    "message_start",
  ) + sseEvent({ type: "content_block_start", index: 0, content_block: { type: "text", text: "" } }, "content_block_start");

export const PING = sseEvent({ type: "ping" }, "ping");

export interface EndlessService {
  fetch: typeof globalThis.fetch;
  /** Settles once the first request came. */
  opened: Promise<void>;
  /** Writes a piece of the open stream. */
  push: (text: string) => void;
  /** The signal of each request, in order. */
  signals: AbortSignal[];
}

export function endlessService(): EndlessService {
  let body!: ReadableStreamDefaultController<Uint8Array>;
  const signals: AbortSignal[] = [];
  const encoder = new TextEncoder();
  let open!: () => void;
  const opened = new Promise<void>((resolve) => (open = resolve));
  const fetch: typeof globalThis.fetch = async (_input, init) => {
    const signal = init?.signal ?? undefined;
    if (signal) signals.push(signal);
    open();
    const stream = new ReadableStream<Uint8Array>({
      start(c) {
        body = c;
        c.enqueue(encoder.encode(OPENING));
      },
    });
    signal?.addEventListener("abort", () => body.error(signal.reason));
    return new Response(stream, { status: 200, headers: { "content-type": "text/event-stream" } });
  };
  return { fetch, opened, push: (text) => body.enqueue(encoder.encode(text)), signals };
}
