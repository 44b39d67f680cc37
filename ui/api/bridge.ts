// The one object the desktop shell injects into our own page (and no other), as
// `window.__PELMOR__`. Every shell module of the interface goes through it.
//
// Messages are the 31 application commands ("get_spans", …) and the shell's
// component operations, each behind the build's capability list:
//   clipboard:write_text {text}                     → null
//   dialog:save {defaultPath, filters}              → chosen path or null
//   opener:open_url {url}                           → null (URL within the opener's scope)
//   opener:open_path {path}, opener:reveal_path {paths}
//                                                   → null (paths the save dialog returned)
//   http:fetch {rid, url, method, headers, body, maxBytes?}
//                                                   → {status, statusText, url, headers};
//       the body follows as events on "http:body:<rid>": {chunk: Base64}…, then
//       {end: true} or {error: text}; no more than 1 MiB is sent ahead of what
//       http:ack has taken back
//   http:ack {rid, bytes}, http:cancel {rid}        → null
//   process:restart {}, app:version {}              → null, "0.1.3"
//   app:data_painted {}                             → null (the first day data is on screen)
//   updater:check {}                                → null or {version, currentVersion, date, body}
//   updater:download_and_install {rid}              → null once installed; events on
//       "updater:progress:<rid>": {event: "Started", data: {contentLength}},
//       {event: "Progress", data: {chunkLength}}…, {event: "Finished"}
//   updater:state {}                                → {enabled, last: "none" | "upToDate" |
//       "error", ready: version or null}, what the shell kept across page loads
//   window:set_size {width, height}, window:set_min_size {width, height} | {size: null},
//   window:set_resizable {resizable}, window:center, window:start_dragging,
//   window:toggle_maximize                          → null
// Anything else with a colon is refused: "operation not allowed: <name>".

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
  /**
   * Tells the shell how to ask whether the page holds work it would lose if it
   * were let go while the window is hidden (a check that throws counts as yes).
   */
  setBusyCheck?(check: () => boolean): void;
  /**
   * Tells the shell how to read where the page is, which it hands to the page it
   * makes when the window shows again after this one was let go.
   */
  setPlaceReader?(reader: () => unknown): void;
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
