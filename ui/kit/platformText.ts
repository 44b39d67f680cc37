// Texts that depend on the platform the core runs on, chosen in this one table by
// the `platform` that tracking_status reports. "macos" gets the Mac wording; every
// other platform (this Linux build, the browser preview, a status not read yet) gets
// wording that is true without a Mac. A text that names the tray icon also has a
// wording for a desktop where the shell found no tray host at start-up: there the
// icon never appears, so the text says where Pelmor is instead. Add a key here
// instead of writing such a text in a component; components read it through
// usePlatformText().
import { createContext, createElement, useCallback, useContext, useEffect, type ReactNode } from "react";
import { markPlatform } from "./shellMarker";

interface PlatformWording {
  macos: string;
  linux: string;
  /** Linux on a desktop without a tray host, for texts whose linux wording names the tray icon. */
  linuxWithoutTray?: string;
}

const TEXTS = {
  personalStaysLocal: {
    macos: "personal \u2014 stays on this Mac",
    linux: "personal \u2014 stays on this computer",
  },
  titlesBannerDetail: {
    macos: " Window titles need the Screen Recording permission.",
    linux: " No X display can be read, so window titles are not available.",
  },
  titlesNoticeDetail: {
    macos:
      " macOS gates them behind Screen Recording; Pelmor reads titles only, never pixels. Until it is allowed, only app names are captured.",
    linux:
      " No X display can be read (for example in a Wayland session without XWayland); Pelmor reads window titles from X11, never pixels. Until a display can be read, only app names are captured.",
  },
  titlesNoticeHint: {
    macos: "Restart Pelmor afterwards.",
    linux: "Start Pelmor in a session with an X display.",
  },
  showInFolder: {
    macos: "Show in Finder",
    linux: "Show in folder",
  },
  showInFolderFailed: {
    macos: "Could not show in Finder",
    linux: "Could not show in folder",
  },
  aiPrivacyTile: {
    macos: "Activity never leaves this Mac. One day summary is sent \u2014 only when you ask.",
    linux: "Activity never leaves this computer. One day summary is sent \u2014 only when you ask.",
  },
  captureHint: {
    macos: "Pelmor keeps running from the menu bar when the window is closed.",
    linux: "Pelmor keeps running from its tray icon when the window is closed.",
    linuxWithoutTray:
      "Pelmor keeps running when the window is closed: open it again from its menu entry, and quit it with pelmor --quit.",
  },
  privacyHint: {
    macos:
      "Your activity stays in a local database on this Mac. When you hit Analyze, only that day's app names and window titles are sent to the AI \u2014 nothing else, and only then.",
    linux:
      "Your activity stays in a local database on this computer. When you hit Analyze, only that day's app names and window titles are sent to the AI \u2014 nothing else, and only then.",
  },
  personalTimeHint: {
    macos:
      "Activity matching these words is shown dimmed, never billed, and never sent to the AI \u2014 those titles stay on this Mac. Comma-separated.",
    linux:
      "Activity matching these words is shown dimmed, never billed, and never sent to the AI \u2014 those titles stay on this computer. Comma-separated.",
  },
  dataHint: {
    macos: "Everything lives in a local SQLite database on this Mac.",
    linux: "Everything lives in a local SQLite database on this computer; keys and tokens in the Secret Service.",
  },
  onboardingAccessHint: {
    macos: "Everything stays on this Mac. Pelmor never records your screen.",
    linux: "Everything stays on this computer. Pelmor never records your screen.",
  },
  onboardingScreenTitle: {
    macos: "Screen Recording",
    linux: "Window titles",
  },
  onboardingScreenText: {
    macos:
      "macOS gates window titles behind this. Pelmor reads titles only, never pixels. Skip it and you get app names without the detail.",
    linux:
      "Window titles are read from the X display, with no permission to grant. Pelmor reads titles only, never pixels. Without a display you get app names without the detail.",
  },
  onboardingDeniedNote: {
    macos:
      "Already see Pelmor switched on in System Settings? Switch it off and on again. macOS ties the permission to a specific build, so a freshly installed one has to be allowed again.",
    linux:
      "No X display can be read (for example in a Wayland session without XWayland), so only app names are captured. Start Pelmor in a session with an X display to get window titles.",
  },
  onboardingRunsOn: {
    macos: "it keeps going from the menu bar icon by your clock.",
    linux: "it keeps going from its tray icon in your panel.",
    linuxWithoutTray: "it keeps going in the background. Open it again from its menu entry; quit it with pelmor --quit.",
  },
  googleSignInNote: {
    macos:
      "Sign in with Google and Pelmor reads your events for the day you analyse \u2014 read-only, fetched on this Mac. It never writes to your calendar, and the tokens stay in your local database.",
    linux:
      "Sign in with Google and Pelmor reads your events for the day you analyse \u2014 read-only, fetched on this computer. It never writes to your calendar, and the tokens stay in the Secret Service.",
  },
  googleOwnClientNote: {
    macos: "Read-only access; tokens never leave this Mac.",
    linux: "Read-only access; tokens never leave this computer.",
  },
} as const satisfies Record<string, PlatformWording>;

export type PlatformTextKey = keyof typeof TEXTS;

/** The platform tracking_status reports; null before it was read. */
export type Platform = string | null;

/** Whether the shell found a tray host at start-up; null where nobody said (the browser preview). */
export type TrayHost = boolean | null;

export const isMac = (platform: Platform): boolean => platform === "macos";

/** The wording of one text on the given platform and desktop. */
export function platformText(platform: Platform, key: PlatformTextKey, trayHost: TrayHost = null): string {
  const wording: PlatformWording = TEXTS[key];
  if (isMac(platform)) return wording.macos;
  return trayHost === false && wording.linuxWithoutTray !== undefined ? wording.linuxWithoutTray : wording.linux;
}

/** Every key with all its wordings, for tests and reviews of the table. */
export const PLATFORM_TEXT_KEYS = Object.keys(TEXTS) as PlatformTextKey[];

/** Provided by the root from the tracking status. */
export const PlatformContext = createContext<Platform>(null);

/** Provided by the root from what the shell told the page. */
export const TrayHostContext = createContext<TrayHost>(null);

/** Gives the tree below the platform and desktop, and marks the page body with the platform for the stylesheet. */
export function PlatformProvider({
  platform,
  trayHost = null,
  children,
}: {
  platform: Platform;
  trayHost?: TrayHost;
  children: ReactNode;
}) {
  useEffect(() => markPlatform(platform, document.body), [platform]);
  return createElement(
    PlatformContext.Provider,
    { value: platform },
    createElement(TrayHostContext.Provider, { value: trayHost }, children),
  );
}

export function usePlatform(): Platform {
  return useContext(PlatformContext);
}

/** The lookup for the platform and desktop the root knows. */
export function usePlatformText(): (key: PlatformTextKey) => string {
  const platform = usePlatform();
  const trayHost = useContext(TrayHostContext);
  return useCallback((key: PlatformTextKey) => platformText(platform, key, trayHost), [platform, trayHost]);
}
