import { PLATFORM_TEXT_KEYS, platformText } from "./platformText";

// Names that are only true on a Mac; none may reach a text shown on another platform.
const MAC_ONLY = /\bMac\b|macOS|Finder|Keychain|System Settings|System Preferences|Screen Recording|Dock\b|menu bar/;

describe("platformText", () => {
  it.each(PLATFORM_TEXT_KEYS)("keeps the Mac out of %s on every other platform", (key) => {
    for (const platform of ["linux", "browser", null]) expect(platformText(platform, key)).not.toMatch(MAC_ONLY);
    expect(platformText("macos", key)).not.toBe(platformText("linux", key));
  });
});
