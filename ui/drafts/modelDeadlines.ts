// How long one language-model call may take. A day's answer is a few thousand
// tokens at most, which every engine writes well inside the overall bound; the
// services send keep-alive pings every few seconds, so a minute without a byte is
// a dead connection. A stream of pings alone ends at the overall bound.
import { deadline, DeadlineError, silenceGuard, spanText } from "../kit/deadline";

/** The whole call, retries included. */
export const MODEL_CALL_MS = 180_000;
/** Between two chunks of an answer's body. */
export const MODEL_SILENCE_MS = 60_000;

type FetchFunction = typeof globalThis.fetch;

export interface LimitedCall {
  /** Aborts on the caller's stop (with its reason) or a passed bound (a `DeadlineError`). */
  signal: AbortSignal;
  /** The call's fetch, its bodies watched for silence. */
  fetch: FetchFunction;
  clear: () => void;
}

/** The bounds of one call around `fetch`; `stop` is the caller's own abort. */
export function limitCall(fetch: FetchFunction, stop?: AbortSignal): LimitedCall {
  const limit = deadline(
    MODEL_CALL_MS,
    () => new DeadlineError(`the AI service gave no answer within ${spanText(MODEL_CALL_MS)}`),
    stop,
  );
  const silent = () => limit.abort(new DeadlineError(`the AI service sent nothing for ${spanText(MODEL_SILENCE_MS)}`));
  return { signal: limit.signal, fetch: silenceGuard(fetch, MODEL_SILENCE_MS, silent), clear: limit.clear };
}
