// Calendar answers read with a ceiling: a feed's address is the user's, so a huge
// or endless body must not be buffered whole in the page. Cancelling the body
// also stops the shell's transfer.

const MIB = 1024 * 1024;
/** Many years of a real feed fit in this several times over. */
export const FEED_BODY_LIMIT = 20 * MIB;
/** Google's token and Calendar answers are a few kilobytes. */
export const GOOGLE_ANSWER_LIMIT = 1 * MIB;

/**
 * The body as UTF-8 text, as `Response.text` reads it. Rejects with
 * "{what} is larger than N MiB" once more than `limit` bytes have come, the rest
 * of the transfer cancelled.
 */
export async function boundedText(response: Response, limit: number, what: string): Promise<string> {
  const reader = response.body?.getReader();
  if (!reader) return "";
  const decoder = new TextDecoder();
  let text = "";
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return text + decoder.decode();
    size += value.byteLength;
    if (size > limit) {
      void reader.cancel().catch(() => undefined);
      throw new Error(`${what} is larger than ${limit / MIB} MiB`);
    }
    text += decoder.decode(value, { stream: true });
  }
}

/** A Google answer's JSON, read within its bound. */
export async function googleJson(response: Response): Promise<unknown> {
  return JSON.parse(await boundedText(response, GOOGLE_ANSWER_LIMIT, "Google's answer"));
}

/** Lets go of a body that will not be read, so its transfer ends now. */
export function dropBody(response: Response): void {
  void response.body?.cancel().catch(() => undefined);
}
