// The language-model drafter: the day as a prompt, one call, drafts as entries.
import type { Entry, Meeting, Project } from "../store/types";
import { chooseEngine } from "./engine";
import type { Endpoints, FetchFunction } from "./modelClient";
import { partialReporter } from "./partials";
import { lineMinutes, logLines, systemText, userPrompt } from "./prompt";
import type { AiDraftEntry } from "./schema";
import { toSuggestedEntry } from "./suggested";
import type { DraftBlock } from "./types";

export interface AiDraftRequest {
  /** Anthropic key, trimmed; may be empty. */
  apiKey: string;
  /** Gateway key, trimmed; a non-empty one is used before `apiKey`. */
  gatewayKey: string;
  /** Engine id from the setting `ai_model`. */
  model: string;
  /** The day's blocks without personal ones, in time order. */
  blocks: DraftBlock[];
  projects: Project[];
  date: string;
  /** Rounding step in minutes. */
  rounding: number;
  /** "{project}: {description}" per dismissed entry of the day. */
  dismissed?: string[];
  meetings?: Meeting[];
  /** Receives growing lists of partial drafts while the answer streams. */
  onPartial?: ((entries: Entry[]) => void) | null;
  language?: string;
  detail?: string;
  /** Stops the call: the request is aborted and the result rejects with the signal's reason. */
  signal?: AbortSignal;
}

/** How requests leave: the fetch to use and the services' base addresses. */
export interface Transport {
  fetch?: FetchFunction;
  endpoints?: Endpoints;
  /** The interface's locale tag for the "auto" language; the page's own by default. */
  locale?: string;
}

/**
 * Drafts the day's entries with the language model. Streams (and reports partial
 * drafts) when `onPartial` is given. Rejects with the client's error; partial drafts
 * already reported are not withdrawn.
 */
export async function draftWithAi(request: AiDraftRequest, transport: Transport = {}): Promise<Entry[]> {
  const meetings = request.meetings ?? [];
  const lines = logLines(request.blocks, meetings);
  const minutes = lines.map(lineMinutes);
  const toEntry = (d: AiDraftEntry) => toSuggestedEntry(d, request.date, request.rounding, lines, minutes);
  const onPartial = request.onPartial;
  const { callModel } = await import("./modelClient");
  const answer = await callModel({
    engine: chooseEngine(request.gatewayKey, request.apiKey, request.model),
    system: systemText(request.language ?? "auto", request.detail ?? "balanced", transport.locale),
    prompt: userPrompt(
      { date: request.date, blocks: request.blocks, projects: request.projects, meetings, dismissed: request.dismissed ?? [] },
      lines,
    ),
    onPartialAnswer: onPartial ? partialReporter((drafts) => onPartial(drafts.map(toEntry))) : undefined,
    fetch: transport.fetch,
    endpoints: transport.endpoints,
    signal: request.signal,
  });
  return answer.entries.map(toEntry);
}
