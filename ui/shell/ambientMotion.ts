// Endless decorative motion (the recording dot's pulse, the waiting state's
// breathing) makes the web view draw every frame, which costs whole cores with
// software rendering. It runs only while someone is looking: the page shown and
// focused, and a key or the pointer used in it within the last MOTION_IDLE_MS.
// The root carries data-motion while it runs; the stylesheet animates only then.
export const MOTION_IDLE_MS = 20_000;

const INPUT_EVENTS = ["pointermove", "pointerdown", "keydown", "wheel"] as const;

/** Starts following the page; returns the function that stops. */
export function startAmbientMotion(doc: Document = document): () => void {
  const win = doc.defaultView!;
  const root = doc.documentElement;
  let idleTimer: ReturnType<typeof setTimeout> | null = null;

  const stopMotion = () => {
    if (idleTimer !== null) clearTimeout(idleTimer);
    idleTimer = null;
    root.removeAttribute("data-motion");
  };
  const wake = () => {
    if (doc.visibilityState === "hidden" || !doc.hasFocus()) return stopMotion();
    root.setAttribute("data-motion", "");
    if (idleTimer !== null) clearTimeout(idleTimer);
    idleTimer = setTimeout(stopMotion, MOTION_IDLE_MS);
  };

  for (const name of INPUT_EVENTS) win.addEventListener(name, wake, { passive: true });
  win.addEventListener("focus", wake);
  win.addEventListener("blur", stopMotion);
  doc.addEventListener("visibilitychange", wake);
  wake();
  return () => {
    for (const name of INPUT_EVENTS) win.removeEventListener(name, wake);
    win.removeEventListener("focus", wake);
    win.removeEventListener("blur", stopMotion);
    doc.removeEventListener("visibilitychange", wake);
    stopMotion();
  };
}
