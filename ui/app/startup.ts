// The start-up sequence runs once per page, also when the root mounts twice (React's
// development checks do that). In the shell its reads go out before the interface's
// first render (readEarly), so the core answers while the page is still building.
import type { Backend, ScreenPermission } from "../store/backend";
import { readBase, readDay, seedSampleDay, type BaseData, type DayData } from "./dayData";
import { sampleDaySpans } from "../capture/sampleDay";
import { shellBridge } from "../api/bridge";
import { reportDataPainted } from "../api/app";

let appStarted = false;

interface EarlyReads {
  backend: Backend;
  date: string;
  base: Promise<BaseData> | null;
  day: Promise<DayData> | null;
}
let early: EarlyReads | null = null;

/**
 * In the shell, sends the start-up reads (projects, settings, status and the day)
 * at once; the first loadBase and the first loadDay of that date take their answers.
 * The browser preview seeds its sample day first, so it reads nothing here.
 */
export function readEarly(backend: Backend, today: string): void {
  if (!backend.live || early) return;
  const base = readBase(backend);
  const day = readDay(backend, today);
  // Whoever takes them handles a failure; nobody may be left to take them.
  base.catch(() => {});
  day.catch(() => {});
  early = { backend, date: today, base, day };
}

/** The early base read, once, when it was sent to this backend; else a fresh one. */
export function takeBase(backend: Backend): Promise<BaseData> {
  const base = early?.backend === backend ? early.base : null;
  if (early && base) early.base = null;
  return base ?? readBase(backend);
}

/** The early read of date, once, when it was sent to this backend; else a fresh one. */
export function takeDay(backend: Backend, date: string): Promise<DayData> {
  const day = early?.backend === backend && early.date === date ? early.day : null;
  if (early && day) early.day = null;
  return day ?? readDay(backend, date);
}

export interface StartupSteps {
  today: string;
  loadBase: () => Promise<void>;
  loadDay: (date: string) => Promise<void>;
  onPermission: (permission: ScreenPermission) => void;
  /** Called in the shell when onboarding has not been finished. */
  onNeedsOnboarding: () => Promise<void> | void;
}

/** Resolves once the frame after the current one is under way: what is rendered now was painted. */
function afterNextPaint(): Promise<void> {
  return new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
}

/**
 * 1. Browser preview: seed today with the sample day once (demo_seeded is stored first).
 * 2. loadBase and loadDay of today, together.
 * 3. Shell: tell the shell the day is on screen; read the permission, then the
 *    settings, for onboarding.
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
  await Promise.all([steps.loadBase(), steps.loadDay(steps.today)]);
  if (backend.live) {
    if (shellBridge()) {
      // No dynamic import here: fetching a chunk first would put the report tens of
      // milliseconds after the paint it reports.
      void afterNextPaint()
        .then(() => reportDataPainted())
        .catch(() => {});
    }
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
