// The start-up sequence runs once per page, also when the root mounts twice (React's
// development checks do that).
import type { Backend, ScreenPermission } from "../store/backend";
import { seedSampleDay } from "./dayData";
import { sampleDaySpans } from "../capture/sampleDay";

let appStarted = false;

export interface StartupSteps {
  today: string;
  loadBase: () => Promise<void>;
  loadDay: (date: string) => Promise<void>;
  onPermission: (permission: ScreenPermission) => void;
  /** Called in the shell when onboarding has not been finished. */
  onNeedsOnboarding: () => Promise<void> | void;
}

/**
 * 1. Browser preview: seed today with the sample day once (demo_seeded is stored first).
 * 2. loadBase, then loadDay.
 * 3. Shell: read the permission, then the settings, for onboarding.
 * A failing step ends the sequence there; nothing is shown.
 */
export async function runStartup(backend: Backend, steps: StartupSteps): Promise<void> {
  if (!backend.live) {
    const settings = await backend.getSettings();
    if (!settings.demo_seeded) {
      await backend.setSetting("demo_seeded", "1");
      await seedSampleDay(backend, steps.today, sampleDaySpans(steps.today));
    }
  }
  await steps.loadBase();
  await steps.loadDay(steps.today);
  if (backend.live) {
    steps.onPermission(await backend.screenPermission());
    const settings = await backend.getSettings();
    if (settings.onboarded !== "1") await steps.onNeedsOnboarding();
  }
}

/** Runs the sequence the first time in this page; later calls do nothing. */
export function startOnce(backend: Backend, steps: StartupSteps): void {
  if (appStarted) return;
  appStarted = true;
  runStartup(backend, steps).catch(() => {
    // The start-up fails silently; the shown data stays as it is.
  });
}
