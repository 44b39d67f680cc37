// A scripted HTTP server on 127.0.0.1 for tests: each request takes the next reply
// of its script, and every request is recorded (method, path, headers, body).
// Answers carry CORS headers so that pages in a browser or web view can call it.
import { createServer, type IncomingHttpHeaders, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import { createServer as createTlsServer } from "node:https";
import type { AddressInfo } from "node:net";

export interface RecordedRequest {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  body: string;
}

/** A whole answer written at once. */
export interface JsonReply {
  kind: "json";
  status: number;
  body: unknown;
  headers?: Record<string, string>;
}

/** A server-sent event stream, written in slices so clients see it arrive piecemeal. */
export interface StreamReply {
  kind: "stream";
  /** The raw stream text (complete "event:/data:" records). */
  text: string;
  /** Bytes per write; the whole text at once when absent. */
  sliceBytes?: number;
  /** Pause between writes. */
  delayMs?: number;
  /** Cut the connection after this many bytes instead of finishing the stream. */
  cutAfterBytes?: number;
}

export type Reply = JsonReply | StreamReply;

export interface ScriptedServer {
  /** e.g. "http://127.0.0.1:40123" */
  readonly origin: string;
  readonly requests: RecordedRequest[];
  /** Streamed replies written to their end (cut ones included). */
  readonly streamsFinished: () => number;
  /** Appends replies to the script. */
  enqueue(...replies: Reply[]): void;
  close(): Promise<void>;
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function writeStream(res: ServerResponse, reply: StreamReply): Promise<void> {
  res.writeHead(200, { "content-type": "text/event-stream", "cache-control": "no-cache" });
  const bytes = Buffer.from(reply.text, "utf8");
  const end = Math.min(bytes.length, reply.cutAfterBytes ?? bytes.length);
  const size = reply.sliceBytes ?? bytes.length;
  for (let at = 0; at < end; at += size) {
    res.write(bytes.subarray(at, Math.min(end, at + size)));
    if (reply.delayMs) await pause(reply.delayMs);
  }
  if (reply.cutAfterBytes !== undefined && reply.cutAfterBytes < bytes.length) res.destroy();
  else res.end();
}

function writeJson(res: ServerResponse, reply: JsonReply): void {
  res.writeHead(reply.status, { "content-type": "application/json", ...reply.headers });
  res.end(JSON.stringify(reply.body));
}

/** A certificate and its key (PEM), for a server that speaks HTTPS. */
export interface TlsIdentity {
  cert: string;
  key: string;
}

/**
 * Starts the server. A request without a scripted reply gets a 500 whose body says
 * so, which tests see as a failure rather than a hang. `port` 0 picks a free port;
 * with `tls` it speaks HTTPS.
 */
export async function startScriptedServer(port = 0, tls?: TlsIdentity): Promise<ScriptedServer> {
  const script: Reply[] = [];
  const requests: RecordedRequest[] = [];
  let finished = 0;
  const handle = (req: IncomingMessage, res: ServerResponse) => {
    const chunks: Buffer[] = [];
    req.on("data", (c: Buffer) => chunks.push(c));
    req.on("end", () => {
      // Browsers preflight cross-origin calls with custom headers; preflights are
      // answered but not recorded.
      if (req.method === "OPTIONS") {
        // "*" does not cover Authorization, so the asked-for headers are echoed.
        res.writeHead(204, {
          "access-control-allow-origin": "*",
          "access-control-allow-headers": req.headers["access-control-request-headers"] ?? "*",
          "access-control-allow-methods": "POST, OPTIONS",
        });
        res.end();
        return;
      }
      requests.push({
        method: req.method ?? "",
        path: req.url ?? "",
        headers: req.headers,
        body: Buffer.concat(chunks).toString("utf8"),
      });
      res.setHeader("access-control-allow-origin", "*");
      const reply = script.shift();
      if (!reply) writeJson(res, { kind: "json", status: 500, body: { error: "no scripted reply" } });
      else if (reply.kind === "json") writeJson(res, reply);
      else void writeStream(res, reply).finally(() => (finished += 1));
    });
  };
  const server: Server = tls ? createTlsServer(tls, handle) : createServer(handle);
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve());
  });
  const { port: bound } = server.address() as AddressInfo;
  return {
    origin: `${tls ? "https" : "http"}://127.0.0.1:${bound}`,
    requests,
    streamsFinished: () => finished,
    enqueue: (...replies) => void script.push(...replies),
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

/** One server-sent event record. */
export function sseEvent(data: unknown, event?: string): string {
  return `${event ? `event: ${event}\n` : ""}data: ${JSON.stringify(data)}\n\n`;
}

/** Splits a text into pieces of at most n characters (the model's "tokens"). */
export function pieces(text: string, n: number): string[] {
  const out: string[] = [];
  for (let at = 0; at < text.length; at += n) out.push(text.slice(at, at + n));
  return out;
}
