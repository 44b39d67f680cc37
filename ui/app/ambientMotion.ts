// Endless decorative motion (the recording dot's pulse, the waiting state's
// breathing and rings) makes the web view draw every frame, which costs whole cores
// with software rendering: 20 s of a 6 px dot's smooth pulse took 30 % of a core.
// So it is no animation but a slow beat: while someone is looking (the page shown
// and focused, and a key or the pointer used in it within the last MOTION_IDLE_MS)
// the root's data-beat flips every BEAT_MS and the stylesheet shows the two states,
// one frame per flip. The root carries data-motion while it runs. Nothing beats when
// the user asks for reduced motion.
export const MOTION_IDLE_MS = 20_000;
export const BEAT_MS = 2_000;

const INPUT_EVENTS = ["pointermove", "pointerdown", "keydown", "wheel"] as const;

/** Starts following the page; returns the function that stops. */
export function startAmbientMotion(doc: Document = document): () => void {
  const win = doc.defaultView!;
  const root = doc.documentElement;
  const reduced = win.matchMedia?.("(prefers-reduced-motion: reduce)");
  let idleTimer: ReturnType<typeof setTimeout> | null = null;
  let beatTimer: ReturnType<typeof setInterval> | null = null;

  const stopMotion = () => {
    if (idleTimer !== null) clearTimeout(idleTimer);
    if (beatTimer !== null) clearInterval(beatTimer);
    idleTimer = beatTimer = null;
    root.removeAttribute("data-motion");
    root.removeAttribute("data-beat");
  };
  const wake = () => {
    if (doc.visibilityState === "hidden" || !doc.hasFocus() || reduced?.matches) return stopMotion();
    root.setAttribute("data-motion", "");
    if (beatTimer === null) beatTimer = setInterval(() => root.toggleAttribute("data-beat"), BEAT_MS);
    if (idleTimer !== null) clearTimeout(idleTimer);
    idleTimer = setTimeout(stopMotion, MOTION_IDLE_MS);
  };

  for (const name of INPUT_EVENTS) win.addEventListener(name, wake, { passive: true });
  win.addEventListener("focus", wake);
  win.addEventListener("blur", stopMotion);
  doc.addEventListener("visibilitychange", wake);
  reduced?.addEventListener?.("change", wake);
  wake();
  return () => {
    for (const name of INPUT_EVENTS) win.removeEventListener(name, wake);
    win.removeEventListener("focus", wake);
    win.removeEventListener("blur", stopMotion);
    doc.removeEventListener("visibilitychange", wake);
    reduced?.removeEventListener?.("change", wake);
    stopMotion();
  };
}
