import { shellBridge } from "./bridge";
import { invoke } from "./core";

// fetch() through the shell's HTTP client: the request leaves from the native
// side, held to the URL allow-list ("url not allowed on the configured scope: "
// + URL), and the body streams back chunk by chunk as events on
// "http:body:<rid>", so server-sent events arrive as they are sent. The shell
// holds back what the body's reader has not taken (acknowledged with
// http:ack), and ends the transfer once the body passes its bound.

interface ResponseHead {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
}

type BodyEvent = { chunk: string } | { end: true } | { error: string };

/** fetch's options, and the most body bytes this caller will read. */
export interface ShellRequestInit extends RequestInit {
  /** Past this many (decoded) bytes the shell ends the transfer and the body fails. */
  maxBytes?: number;
}

// The reader's progress is acknowledged in steps of this, well under the shell's
// window of 1 MiB: a step larger than the window would wait for itself.
const ACK_BYTES = 256 * 1024;

const NULL_BODY_STATUS = new Set([101, 103, 204, 205, 304]);

// Unique across page loads of one run: the shell may still hold older ids.
let nextRid = Date.now() * 1000;

function toBase64(bytes: Uint8Array): string {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

function fromBase64(text: string): Uint8Array {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

function abortReason(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
}

/**
 * Same contract as the browser's fetch, except that a failure rejects with the
 * shell's plain text (a refused URL, a network error); an abort rejects with the
 * signal's reason, and stops the transfer.
 */
export async function fetch(input: RequestInfo | URL, init?: ShellRequestInit): Promise<Response> {
  const request = new Request(input, init);
  const signal = init?.signal ?? (input instanceof Request ? input.signal : undefined);
  if (signal?.aborted) throw abortReason(signal);
  const bridge = shellBridge();
  if (!bridge) throw "the desktop shell is not available";

  const bytes = request.method === "GET" || request.method === "HEAD" ? null : new Uint8Array(await request.arrayBuffer());
  const rid = nextRid++;
  const cancel = () => invoke("http:cancel", { rid }).catch(() => undefined);

  let controller!: ReadableStreamDefaultController<Uint8Array>;
  let settled = false;
  let enqueued = 0;
  let acknowledged = 0;
  const stop = bridge.on(`http:body:${rid}`, (payload) => {
    const event = payload as BodyEvent;
    if ("chunk" in event) {
      const chunk = fromBase64(event.chunk);
      enqueued += chunk.byteLength;
      controller.enqueue(chunk);
      return;
    }
    settled = true;
    stop();
    signal?.removeEventListener("abort", onAbort);
    if ("error" in event) controller.error(event.error);
    else controller.close();
  });
  // With a high-water mark of 0, pull runs when the reader waits on an empty
  // queue; what is queued unread is minus the desired size.
  const body = new ReadableStream<Uint8Array>(
    {
      start(c) {
        controller = c;
      },
      pull(c) {
        const taken = enqueued + Math.min(c.desiredSize ?? 0, 0);
        if (settled || taken - acknowledged < ACK_BYTES) return;
        void invoke("http:ack", { rid, bytes: taken - acknowledged }).catch(() => undefined);
        acknowledged = taken;
      },
      cancel() {
        if (settled) return;
        settled = true;
        stop();
        void cancel();
      },
    },
    { highWaterMark: 0, size: (chunk) => chunk.byteLength },
  );
  let rejectHead: (reason: unknown) => void = () => {};
  const aborted = new Promise<never>((_, reject) => (rejectHead = reject));
  aborted.catch(() => undefined); // an abort after the head has nobody waiting here
  function onAbort() {
    if (settled) return;
    settled = true;
    stop();
    void cancel();
    const reason = abortReason(signal!);
    rejectHead(reason);
    controller.error(reason);
  }
  signal?.addEventListener("abort", onAbort);

  let head: ResponseHead;
  try {
    head = await Promise.race([
      invoke<ResponseHead>("http:fetch", {
        rid,
        url: request.url,
        method: request.method,
        headers: [...request.headers],
        body: bytes && bytes.length > 0 ? toBase64(bytes) : null,
        ...(init?.maxBytes === undefined ? {} : { maxBytes: init.maxBytes }),
      }),
      aborted,
    ]);
  } catch (error) {
    settled = true;
    stop();
    signal?.removeEventListener("abort", onAbort);
    throw error;
  }
  const empty = NULL_BODY_STATUS.has(head.status) || request.method === "HEAD";
  const response = new Response(empty ? null : body, {
    status: head.status,
    statusText: head.statusText,
    headers: head.headers,
  });
  Object.defineProperty(response, "url", { value: head.url });
  return response;
}
