// Bounds on work that waits for the network: an overall deadline, and a bound on
// the silence between the chunks of a response body. Built on the page's own timers,
// so a test drives them with fake timers. Imports nothing.

/** A deadline that passed; its message says which one, in words for the user. */
export class DeadlineError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "DeadlineError";
  }
}

export interface Deadline {
  /** Aborts when the deadline passes, `abort` is called, or the parent aborts. */
  signal: AbortSignal;
  abort: (reason: unknown) => void;
  /** Ends the timer and the tie to the parent; the work is over. */
  clear: () => void;
}

/**
 * A signal that aborts with `reason()` after `ms`, or at once with the parent's own
 * reason when `parent` aborts (already aborted included).
 */
export function deadline(ms: number, reason: () => Error, parent?: AbortSignal): Deadline {
  const controller = new AbortController();
  const abort = (why: unknown) => {
    if (!controller.signal.aborted) controller.abort(why);
  };
  const fromParent = () => abort(parent?.reason);
  const timer = setTimeout(() => abort(reason()), ms);
  if (parent?.aborted) fromParent();
  else parent?.addEventListener("abort", fromParent);
  return {
    signal: controller.signal,
    abort,
    clear: () => {
      clearTimeout(timer);
      parent?.removeEventListener("abort", fromParent);
    },
  };
}

type Fetch = typeof globalThis.fetch;

/**
 * `base`, with each response body watched for silence: when `ms` pass without a
 * chunk (from the head on), `onSilence` is called, which is to abort the request
 * so that the body fails. The watch ends with the body (its end, error or cancel).
 */
export function silenceGuard(base: Fetch, ms: number, onSilence: () => void): Fetch {
  return async (input, init) => {
    const response = await base(input, init);
    if (!response.body) return response;
    const guarded = new Response(watchBody(response.body, ms, onSilence), {
      status: response.status,
      statusText: response.statusText,
      headers: response.headers,
    });
    Object.defineProperty(guarded, "url", { value: response.url });
    return guarded;
  };
}

function watchBody(body: ReadableStream<Uint8Array>, ms: number, onSilence: () => void): ReadableStream<Uint8Array> {
  const reader = body.getReader();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const arm = () => {
    clearTimeout(timer);
    timer = setTimeout(onSilence, ms);
  };
  arm();
  return new ReadableStream<Uint8Array>({
    async pull(controller) {
      try {
        const { done, value } = await reader.read();
        if (done) {
          clearTimeout(timer);
          controller.close();
          return;
        }
        arm();
        controller.enqueue(value);
      } catch (error) {
        clearTimeout(timer);
        controller.error(error);
      }
    },
    cancel(reason) {
      clearTimeout(timer);
      return reader.cancel(reason);
    },
  });
}

/** "3 minutes", "60 seconds": a deadline as the user reads it. */
export function spanText(ms: number): string {
  const seconds = Math.round(ms / 1000);
  if (seconds >= 120 && seconds % 60 === 0) return `${seconds / 60} minutes`;
  return `${seconds} seconds`;
}
