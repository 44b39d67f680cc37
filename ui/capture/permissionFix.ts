// The one action of the Screen Recording prompt: ask for the permission and, when the
// system refuses, open its settings page. Failures are swallowed: the prompt shows none.

export const SCREEN_RECORDING_SETTINGS_URL =
  "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

export async function fixScreenPermission(
  request: () => Promise<boolean>,
  openUrl: (url: string) => Promise<void>,
): Promise<void> {
  try {
    const granted = await request();
    if (!granted) await openUrl(SCREEN_RECORDING_SETTINGS_URL);
  } catch {
    // Neither a failed request nor a failed opener is shown to the user.
  }
}
