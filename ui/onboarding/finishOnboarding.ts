// The finish sequence of onboarding, strictly in order, each step awaited: a
// failing step stops it there (later settings are not written) and rejects.
import type { Backend } from "../store/backend";
import type { SettingsMap } from "../store/types";

export interface OnboardingChoices {
  startAtLogin: boolean;
  reminder: boolean;
  reminderTime: string;
}

/** Stores the choices; resolves with the settings written, for the root's own copy. */
export async function finishOnboarding(
  backend: Pick<Backend, "setAutostart" | "setSetting">,
  choices: OnboardingChoices,
): Promise<SettingsMap> {
  const stored: SettingsMap = {
    reminder_enabled: choices.reminder ? "1" : "0",
    reminder_time: choices.reminderTime,
    onboarded: "1",
  };
  await backend.setAutostart(choices.startAtLogin);
  await backend.setSetting("reminder_enabled", stored.reminder_enabled!);
  await backend.setSetting("reminder_time", stored.reminder_time!);
  await backend.setSetting("onboarded", "1");
  return stored;
}
