// @vitest-environment node
import { draftWithAi, type AiDraftRequest } from "./aiDrafts";
import { DraftSchema, type AiDraftEntry } from "./schema";
import { systemText } from "./prompt";
import type { Entry, Project } from "../store/types";
import { startScriptedServer, type ScriptedServer } from "../../tests/fakes/scriptedServer";
import { anthropicError, anthropicMessage, anthropicStream } from "../../tests/fakes/anthropicWire";
import { gatewayError, gatewayResult, gatewayStream } from "../../tests/fakes/gatewayWire";

const DATE = "2026-12-14";
const at = (h: number, m: number) => new Date(2026, 11, 14, h, m).getTime() / 1000;

const acme: Project = { id: 1, name: "ACME", client: "Acme AS", color: "#fff", keywords: "acme", billable: true, min_minutes: 0, rate: 0 };

function draft(project: string, minutes: number, sources: number[], extra: Partial<AiDraftEntry> = {}): AiDraftEntry {
  return {
    project, client: "Acme AS", description: `Worked on ${project}.`, start: "09:00", end: "09:40",
    minutes, billable: true, confidence: 0.8, sources, ...extra,
  };
}

const answer = (...entries: unknown[]) => JSON.stringify({ entries });

let server: ScriptedServer;
beforeEach(async () => {
  server = await startScriptedServer();
});
afterEach(async () => {
  await server.close();
});

function request(extra: Partial<AiDraftRequest> = {}): AiDraftRequest {
  return {
    apiKey: "sk-ant-test",
    gatewayKey: "",
    model: "pelmor-ai",
    blocks: [
      { start_ts: at(9, 0), end_ts: at(9, 40), seconds: 2400, app: "Code", idle: false, titles: [{ title: "acme api", seconds: 2400 }] },
      { start_ts: at(10, 0), end_ts: at(10, 20), seconds: 1200, app: "Mail", idle: false, titles: [] },
    ],
    projects: [acme],
    date: DATE,
    rounding: 6,
    ...extra,
  };
}

const transport = () => ({
  endpoints: { gateway: `${server.origin}/v4/ai`, anthropic: `${server.origin}/v1` },
  locale: "en-GB",
});

function body(i = 0): Record<string, unknown> {
  return JSON.parse(server.requests[i].body) as Record<string, unknown>;
}

describe("engine choice, headers and bodies", () => {
  it("calls the Anthropic Messages API with the user's key when there is no gateway key", async () => {
    server.enqueue(anthropicMessage(answer(draft("ACME", 40, [0]))));
    const entries = await draftWithAi(request(), transport());
    expect(entries.map((e) => [e.project, e.minutes, e.source, e.evidence])).toEqual([
      ["ACME", 42, "ai", ['09:00–09:40 (40m) Code — "acme api" 40m']],
    ]);
    const [req] = server.requests;
    expect(req.path).toBe("/v1/messages");
    expect(req.headers["x-api-key"]).toBe("sk-ant-test");
    expect(req.headers["anthropic-version"]).toBe("2023-06-01");
    expect(req.headers["anthropic-dangerous-direct-browser-access"]).toBe("true");
    expect(req.headers.authorization).toBeUndefined();
    const sent = body();
    expect(sent.model).toBe("claude-haiku-4-5");
    expect(sent.max_tokens).toBe(16000);
    expect(sent.system).toEqual([{ type: "text", text: systemText("auto", "balanced", "en-GB") }]);
    const messages = sent.messages as { role: string; content: { type: string; text: string }[] }[];
    expect(messages).toHaveLength(1);
    expect(messages[0].role).toBe("user");
    expect(messages[0].content[0].text.startsWith(`Date: ${DATE}\nTotal active minutes: 60\n`)).toBe(true);
    const format = (sent.output_config as { format: { type: string; schema: Record<string, unknown> } }).format;
    expect(format.type).toBe("json_schema");
    expect(format.schema.additionalProperties).toBe(false);
    const items = (format.schema.properties as { entries: { items: Record<string, unknown> } }).entries.items;
    expect(items.additionalProperties).toBe(false);
    expect(items.required).toEqual(DraftSchema.properties.entries.items.required);
    expect(sent).not.toHaveProperty("temperature");
    expect(sent).not.toHaveProperty("stream");
  });

  it.each([
    ["pelmor-ai", "claude-haiku-4-5"],
    ["claude-opus-5", "claude-opus-5"],
    ["claude-sonnet-5", "claude-sonnet-5"],
    ["claude-unreleased-9", "claude-unreleased-9"],
  ])("asks %s for JSON-schema output, never through a tool", async (engine, model) => {
    server.enqueue(anthropicStream(answer(draft("ACME", 40, [0]))));
    await draftWithAi(request({ model: engine, onPartial: () => undefined }), transport());
    const sent = body();
    expect(sent.model).toBe(model);
    expect((sent.output_config as { format: { type: string } }).format.type).toBe("json_schema");
    expect(sent).not.toHaveProperty("tools");
    expect(sent).not.toHaveProperty("tool_choice");
  });

  it("uses the gateway, with its protocol headers, when a gateway key is set", async () => {
    server.enqueue(gatewayResult(answer(draft("ACME", 40, [0]))));
    const entries = await draftWithAi(request({ gatewayKey: "gw-key", model: "claude-haiku-4-5" }), transport());
    expect(entries).toHaveLength(1);
    const [req] = server.requests;
    expect(req.path).toBe("/v4/ai/language-model");
    expect(req.headers).toMatchObject({
      authorization: "Bearer gw-key",
      "ai-gateway-protocol-version": "0.0.1",
      "ai-gateway-auth-method": "api-key",
      "ai-language-model-specification-version": "4",
      "ai-language-model-id": "anthropic/claude-haiku-4.5",
      "ai-language-model-streaming": "false",
    });
    expect(req.headers["x-api-key"]).toBeUndefined();
    const sent = body();
    expect(sent.maxOutputTokens).toBe(16000);
    expect(sent.responseFormat).toEqual({ type: "json", schema: DraftSchema });
    expect(sent).not.toHaveProperty("temperature");
    const prompt = sent.prompt as { role: string; content: unknown }[];
    expect(prompt.map((m) => m.role)).toEqual(["system", "user"]);
    expect(prompt[0].content).toBe(systemText("auto", "balanced", "en-GB"));
  });
});

describe("streaming", () => {
  const three = answer(draft("ACME", 40, [0]), draft("Mail", 20, [1]), draft("Other", 5, [1]));

  it.each([
    ["Anthropic", {}, () => anthropicStream(three, { deltaChars: 8, sliceBytes: 64, delayMs: 2 })],
    ["gateway", { gatewayKey: "gw-key" }, () => gatewayStream(three, { deltaChars: 8, sliceBytes: 64, delayMs: 2 })],
  ])("reports growing partial drafts from %s before the stream ends", async (_name, keys, reply) => {
    server.enqueue(reply());
    const reports: { names: string[]; streamDone: boolean }[] = [];
    const onPartial = (entries: Entry[]) =>
      reports.push({ names: entries.map((e) => e.project), streamDone: server.streamsFinished() > 0 });
    const entries = await draftWithAi(request({ ...keys, onPartial }), transport());
    expect(reports.map((r) => r.names)).toEqual([["ACME"], ["ACME", "Mail"]]);
    expect(reports[0].streamDone).toBe(false);
    expect(entries.map((e) => e.project)).toEqual(["ACME", "Mail", "Other"]);
    const req = server.requests[0];
    if (req.path === "/v1/messages") expect(body().stream).toBe(true);
    else expect(req.headers["ai-language-model-streaming"]).toBe("true");
  });
});

describe("retries and errors", () => {
  it("retries a 429 with retry-after 0 and then succeeds", async () => {
    server.enqueue(
      anthropicError(429, "rate_limit_error", "Slow down", { "retry-after": "0" }),
      anthropicMessage(answer(draft("ACME", 40, [0]))),
    );
    const entries = await draftWithAi(request(), transport());
    expect(entries).toHaveLength(1);
    expect(server.requests).toHaveLength(2);
  });

  it.each([
    ["429", gatewayError(429, "rate_limit_exceeded", "Rate limit exceeded", { "retry-after": "0" })],
    ["500", gatewayError(500, "internal_server_error", "Upstream failed", { "retry-after": "0" })],
  ])("retries a gateway %s and then streams the answer", async (_status, failure) => {
    server.enqueue(failure, gatewayStream(answer(draft("ACME", 40, [0]), draft("Mail", 20, [1]))));
    const entries = await draftWithAi(request({ gatewayKey: "gw", onPartial: () => undefined }), transport());
    expect(entries.map((e) => e.project)).toEqual(["ACME", "Mail"]);
    expect(server.requests).toHaveLength(2);
  });

  it("fails at once on a 400 with the service's text", async () => {
    server.enqueue(anthropicError(400, "invalid_request_error", "max_tokens: too large"));
    await expect(draftWithAi(request(), transport())).rejects.toThrow("max_tokens: too large");
    expect(server.requests).toHaveLength(1);
  });

  it.each([
    ["unreadable JSON", "{\"entries\": [", "No object generated: could not parse the response."],
    ["a confidence of 1.2", answer(draft("ACME", 40, [0], { confidence: 1.2 })), "No object generated: response did not match schema."],
    ["1.5 minutes", answer(draft("ACME", 1.5, [0])), "No object generated: response did not match schema."],
    ["a missing field", JSON.stringify({ entries: [{ project: "ACME" }] }), "No object generated: response did not match schema."],
  ])("rejects %s", async (_name, text, message) => {
    server.enqueue(anthropicMessage(text));
    await expect(draftWithAi(request(), transport())).rejects.toThrow(message);
  });

  it("rejects a streamed call that fails with the service's own text", async () => {
    server.enqueue(gatewayError(400, "invalid_request_error", "Model not allowed for this key"));
    const onPartial = vi.fn();
    await expect(draftWithAi(request({ gatewayKey: "gw", onPartial }), transport())).rejects.toThrow(
      "Model not allowed for this key",
    );
    expect(onPartial).not.toHaveBeenCalled();
  });

  it("rejects a stream whose error event names the failure", async () => {
    server.enqueue(anthropicStream(answer(draft("ACME", 40, [0])), { stopAfterDeltas: 2, errorEvent: { type: "invalid_request_error", message: "Prompt is too long" } }));
    await expect(draftWithAi(request({ onPartial: () => undefined }), transport())).rejects.toThrow("Prompt is too long");
  });

  it.each([
    ["ends in the middle of its answer", { stopAfterDeltas: 3 }, "No object generated: could not parse the response."],
    ["ends before any text", { stopAfterDeltas: 0 }, "No output generated. Check the stream for errors."],
  ])("rejects a stream that %s", async (_name, shape, message) => {
    server.enqueue(anthropicStream(answer(draft("ACME", 40, [0])), shape));
    await expect(draftWithAi(request({ onPartial: () => undefined }), transport())).rejects.toThrow(message);
  });

  it("gives up after two retries of a server error", async () => {
    const down = anthropicError(529, "overloaded_error", "Overloaded", { "retry-after": "0" });
    server.enqueue(down, down, down);
    await expect(draftWithAi(request({ onPartial: () => undefined }), transport())).rejects.toThrow("Overloaded");
    expect(server.requests).toHaveLength(3);
  });
});

describe("what reaches the logs", () => {
  const KEY = "sk-ant-secret-4711";
  const outputs = () => {
    const spies = [
      ...(["log", "info", "warn", "error", "debug"] as const).map((m) => vi.spyOn(console, m).mockImplementation(() => {})),
      vi.spyOn(process, "emitWarning").mockImplementation(() => {}),
    ];
    return () => spies.flatMap((spy) => spy.mock.calls).map((args) => args.map((a) => (a instanceof Error ? `${a.message} ${a.stack} ${JSON.stringify(a)}` : String(a))).join(" "));
  };

  it("holds neither the keys nor the prompts, whether the call succeeds or fails", async () => {
    const logged = outputs();
    server.enqueue(
      anthropicMessage(answer(draft("ACME", 40, [0]))),
      anthropicStream(answer(draft("ACME", 40, [0]), draft("Mail", 20, [1]))),
      anthropicError(400, "invalid_request_error", "bad request"),
      gatewayError(400, "invalid_request_error", "bad request"),
    );
    await draftWithAi(request({ apiKey: KEY }), transport());
    await draftWithAi(request({ apiKey: KEY, onPartial: () => undefined }), transport());
    await expect(draftWithAi(request({ apiKey: KEY, onPartial: () => undefined }), transport())).rejects.toThrow("bad request");
    await expect(draftWithAi(request({ gatewayKey: KEY, onPartial: () => undefined }), transport())).rejects.toThrow("bad request");
    expect(server.requests).toHaveLength(4);
    for (const line of logged()) {
      expect(line).not.toContain(KEY);
      expect(line).not.toContain("Total active minutes");
      expect(line).not.toContain("Consultant preferences");
    }
  });
});
