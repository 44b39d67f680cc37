// What the desktop shell hands the page when it makes the web view, as the frozen
// window.__PELMOR_SHELL__ = {platform, trayHost, place}: the platform it runs on,
// whether it found a tray host at start-up, and where the page before this one was
// left (windowPlace.ts). Absent in a plain browser, and read as nothing there.

export interface ShellValues {
  /** The shell's platform ("linux", "macos"); null when the shell did not say. */
  platform: string | null;
  /** null when the shell did not say. */
  trayHost: boolean | null;
  /** As the last page gave it; windowPlace.ts reads it. null when there is none. */
  place: unknown;
}

declare global {
  interface Window {
    __PELMOR_SHELL__?: { platform?: unknown; trayHost?: unknown; place?: unknown };
  }
}

export function shellValues(win: Pick<Window, "__PELMOR_SHELL__"> | undefined = globalThis.window): ShellValues {
  const given = win?.__PELMOR_SHELL__;
  return {
    platform: typeof given?.platform === "string" ? given.platform : null,
    trayHost: typeof given?.trayHost === "boolean" ? given.trayHost : null,
    place: given?.place ?? null,
  };
}
