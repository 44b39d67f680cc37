// The one call to a language-model service, through the AI SDK. Loaded on first use
// (the SDK is large), so the page does not carry it until a key is used.
import { createAnthropic } from "@ai-sdk/anthropic";
import { createGateway } from "@ai-sdk/gateway";
import { generateText, jsonSchema, NoOutputGeneratedError, Output, streamText, type LanguageModel } from "ai";
import type { Engine } from "./engine";
import { limitCall } from "./modelDeadlines";
import { DraftSchema, type AiDraftAnswer } from "./schema";
import { validateDraftAnswer } from "./schemaValidator";
import { bodyMessage } from "./serviceMessage";

export type FetchFunction = typeof globalThis.fetch;

/** Base addresses of the two services; the paths below them are fixed by the services. */
export interface Endpoints {
  gateway: string;
  anthropic: string;
}

export const DEFAULT_ENDPOINTS: Endpoints = {
  gateway: "https://ai-gateway.vercel.sh/v4/ai",
  anthropic: "https://api.anthropic.com/v1",
};

export interface ModelCall {
  engine: Engine;
  system: string;
  prompt: string;
  /** Streams when given: receives each partial answer whose JSON form changed. */
  onPartialAnswer?: (partial: unknown) => void;
  fetch?: FetchFunction;
  endpoints?: Endpoints;
  /** The caller's stop; aborting it aborts the request. */
  signal?: AbortSignal;
}

const MAX_OUTPUT_TOKENS = 16000;
const NO_OUTPUT = "No output generated. Check the stream for errors.";

function languageModel(call: ModelCall): LanguageModel {
  const endpoints = call.endpoints ?? DEFAULT_ENDPOINTS;
  const { engine } = call;
  // Base addresses and keys are always given explicitly, so no environment variable
  // can redirect a request or supply a key.
  if (engine.service === "gateway") {
    return createGateway({ apiKey: engine.key, baseURL: endpoints.gateway, fetch: call.fetch })(engine.model);
  }
  return createAnthropic({
    apiKey: engine.key,
    baseURL: endpoints.anthropic,
    fetch: call.fetch,
    headers: { "anthropic-dangerous-direct-browser-access": "true" },
  })(engine.model);
}

function settings(call: ModelCall) {
  return {
    model: languageModel(call),
    abortSignal: call.signal,
    system: call.system,
    prompt: call.prompt,
    maxOutputTokens: MAX_OUTPUT_TOKENS,
    output: Output.object({ schema: jsonSchema<AiDraftAnswer>(DraftSchema, { validate: validateDraftAnswer }) }),
    // Native JSON-schema output (output_config.format) whatever the model id.
    providerOptions: call.engine.service === "anthropic" ? { anthropic: { structuredOutputMode: "outputFormat" as const } } : undefined,
  };
}

/**
 * The call's fetch, noting the error text in the body of each failed response: the
 * SDK replaces some of those texts with its own (the gateway's key advice for
 * developers, "Failed after 3 attempts…"), and the user is to read the service's.
 */
function notingFetch(base: FetchFunction, noted: { message?: string }): FetchFunction {
  return async (input, init) => {
    const response = await base(input, init);
    noted.message = response.ok ? undefined : bodyMessage(await response.clone().text().catch(() => ""));
    return response;
  };
}

/**
 * Asks the model for the day's drafts. Rejects with the service's own error text when
 * its last response was a failure that said one; else with the SDK's error: a network
 * failure, an unreadable answer, or one that breaks the schema. Retryable failures are
 * retried twice by the SDK (2 s, 4 s, or retry-after). A stopped call, or one past its
 * bounds, rejects with the stop's reason or the `DeadlineError`, its request aborted.
 */
export async function callModel(call: ModelCall): Promise<AiDraftAnswer> {
  const noted: { message?: string } = {};
  const limited = limitCall(notingFetch(call.fetch ?? ((input, init) => globalThis.fetch(input, init)), noted), call.signal);
  try {
    limited.signal.throwIfAborted();
    return await requestDrafts({ ...call, fetch: limited.fetch, signal: limited.signal });
  } catch (error) {
    // However the SDK words an aborted call, the abort's own reason says why.
    if (limited.signal.aborted) throw limited.signal.reason;
    if (noted.message !== undefined) throw new Error(noted.message, { cause: error });
    throw error;
  } finally {
    limited.clear();
  }
}

async function requestDrafts(call: ModelCall): Promise<AiDraftAnswer> {
  if (!call.onPartialAnswer) {
    const result = await generateText(settings(call));
    return result.output;
  }
  let streamError: unknown;
  const result = streamText({
    ...settings(call),
    onError: ({ error }) => {
      streamError = error;
    },
  });
  for await (const partial of result.partialOutputStream) call.onPartialAnswer(partial);
  try {
    return await result.output;
  } catch (error) {
    // The SDK's own texts ("No output generated…", "could not parse…") hide why a
    // streamed request failed; the service's error, captured from the stream, says it.
    if (streamError !== undefined && !NoOutputGeneratedError.isInstance(streamError)) throw streamError;
    // A stream that ended without an answer always reads the same, however it ended.
    if (NoOutputGeneratedError.isInstance(error)) throw new NoOutputGeneratedError({ message: NO_OUTPUT, cause: error });
    throw error;
  }
}
