import { PLATFORM_TEXT_KEYS, platformText } from "./platformText";

// Names that are only true on a Mac; none may reach a text shown on another platform.
const MAC_ONLY = /\bMac\b|macOS|Finder|Keychain|System Settings|System Preferences|Screen Recording|Dock\b|menu bar/;
const TRAY = /tray/i;

describe("platformText", () => {
  it.each(PLATFORM_TEXT_KEYS)("keeps the Mac out of %s on every other platform", (key) => {
    for (const platform of ["linux", "browser", null]) {
      for (const trayHost of [true, false, null]) expect(platformText(platform, key, trayHost)).not.toMatch(MAC_ONLY);
    }
    expect(platformText("macos", key)).not.toBe(platformText("linux", key));
  });

  it.each(PLATFORM_TEXT_KEYS)("promises no tray icon in %s on a desktop without a tray host", (key) => {
    expect(platformText("linux", key, false)).not.toMatch(TRAY);
    // Where a tray host was found, or nobody said, the text stays as it was.
    expect(platformText("linux", key, true)).toBe(platformText("linux", key, null));
    expect(platformText("macos", key, false)).toBe(platformText("macos", key, true));
  });

  it.each(PLATFORM_TEXT_KEYS.filter((key) => TRAY.test(platformText("linux", key, true))))(
    "says where Pelmor is in %s without a tray host",
    (key) => {
      const text = platformText("linux", key, false);
      expect(text).toMatch(/menu entry/);
      expect(text).toMatch(/pelmor --quit/);
    },
  );
});
