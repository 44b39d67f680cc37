// The one object the desktop shell injects into every page it shows, as
// `window.__PELMOR__`. Every shell module of the interface goes through it.

/** The reply to one message: exactly one of the two members. */
export type Envelope = { ok: unknown } | { err: string };

export interface ShellBridge {
  /**
   * Sends one message to the shell: an application command (e.g. "get_spans") or a
   * shell component operation ("clipboard:write_text"). Resolves with the envelope;
   * rejects only when the message could not be delivered at all.
   */
  post(message: { cmd: string; args: unknown }): Promise<Envelope>;
  /**
   * Listens to events the shell pushes to the page (for example the chunks of a
   * streamed HTTP body). Returns the function that stops listening.
   */
  on(channel: string, listener: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __PELMOR__?: ShellBridge;
  }
}

/** The injected bridge, or undefined in a plain browser. */
export function shellBridge(): ShellBridge | undefined {
  return typeof window !== "undefined" ? window.__PELMOR__ : undefined;
}
