import { useEffect, useState } from "react";
import { APP_ICON_URL } from "../assets/appIcon";
import type { Backend, ScreenPermission } from "../store/backend";
import { CheckIcon, SparkleIcon } from "../kit/icons";
import { isMac, usePlatform, usePlatformText } from "../kit/platformText";
import { usePageVisible } from "../kit/pageVisibility";
import { DRAG_REGION } from "../kit/dragRegion";
import type { SettingsMap } from "../store/types";
import { finishOnboarding } from "./finishOnboarding";

export const ONBOARDING_STEPS = 3;
export const PERMISSION_POLL_MS = 2_000;
const SCREEN_RECORDING_PANE = "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

export interface OnboardingProps {
  backend: Backend;
  /** Called once the choices are stored, with the settings written. */
  onDone: (stored: SettingsMap) => void;
  /** Opens a URL through the shell's opener. */
  openUrl?: (url: string) => Promise<void>;
}

const openWithShell = async (url: string) => (await import("../api/opener")).openUrl(url);

const ACCENT_BUTTON = "inline-flex items-center gap-2 rounded-lg bg-accent px-4 py-2 text-[13px] font-semibold text-white";

/** First-run walk-through: welcome, access and habits, all set. Stores nothing until finished. */
export function Onboarding({ backend, onDone, openUrl = openWithShell }: OnboardingProps) {
  const [step, setStep] = useState(0);
  const [permission, setPermission] = useState<ScreenPermission>("na");
  const [startAtLogin, setStartAtLogin] = useState(true);
  const [reminder, setReminder] = useState(true);
  const [reminderTime, setReminderTime] = useState("16:30");
  const text = usePlatformText();
  const mac = isMac(usePlatform());
  const denied = permission === "denied";

  // A failed read keeps the last known answer.
  const readPermission = () => backend.screenPermission().then(setPermission, () => {});

  // Only the access step polls, from the moment it shows, and not while the
  // window is hidden; shown again, it reads at once.
  const visible = usePageVisible();
  useEffect(() => {
    if (step !== 1 || !visible) return;
    const read = () => void backend.screenPermission().then(setPermission, () => {});
    read();
    const timer = setInterval(read, PERMISSION_POLL_MS);
    return () => clearInterval(timer);
  }, [step, backend, visible]);

  const grant = async () => {
    try {
      if (!(await backend.requestScreenPermission())) await openUrl(SCREEN_RECORDING_PANE);
    } catch {
      // The poll goes on either way.
    }
    void readPermission();
  };

  const finish = () =>
    finishOnboarding(backend, { startAtLogin, reminder, reminderTime }).then(onDone, () => {
      // Stays on this step; pressing again runs the whole sequence again.
    });

  return (
    <div role="dialog" aria-modal="true" aria-label="Welcome to Pelmor" className="fixed inset-0 z-[100] flex flex-col bg-paper">
      <div {...DRAG_REGION} className="h-9 shrink-0" />
      <div className="flex gap-1.5 px-8" aria-hidden="true">
        {Array.from({ length: ONBOARDING_STEPS }, (_, i) => (
          <span key={i} data-step-bar={i <= step ? "done" : "todo"} className={`h-[3px] flex-1 rounded-full ${i <= step ? "bg-accent" : "bg-line-strong"}`} />
        ))}
      </div>
      <div key={step} className="fade-up flex min-h-0 flex-1 flex-col px-8 pt-6 pb-8">
        {step === 0 && (
          <div className="m-auto flex max-w-[340px] flex-col items-center text-center">
            <img src={APP_ICON_URL} alt="" width={64} height={64} className="rounded-[14px]" />
            <h1 className="mt-5 text-[22px] font-bold text-ink">Welcome to Pelmor</h1>
            <p className="mt-2 text-[13.5px] leading-relaxed text-ink-2">
              Pelmor quietly captures your workday and writes your timesheet for you. Two questions and you're tracking.
            </p>
            <button type="button" className={`${ACCENT_BUTTON} mt-6`} onClick={() => setStep(1)}>
              <SparkleIcon size={14} />
              Get started
            </button>
          </div>
        )}
        {step === 1 && (
          <>
            <h1 className="text-[20px] font-bold text-ink">Set up access</h1>
            <p className="mt-1 text-[13px] text-ink-2">{text("onboardingAccessHint")}</p>
            <div className="mt-5 flex min-h-0 flex-1 flex-col gap-3 overflow-y-scroll">
              <div className="flex items-start gap-3 rounded-xl border border-line bg-card p-4">
                <div className="min-w-0 flex-1">
                  <div className="text-[13.5px] font-semibold text-ink">{text("onboardingScreenTitle")}</div>
                  <p className="mt-1 text-[12px] leading-snug text-ink-3">{text("onboardingScreenText")}</p>
                </div>
                {!denied ? (
                  <span className="inline-flex shrink-0 items-center gap-1 rounded-full bg-billable-soft px-2.5 py-1 text-[12px] font-medium text-billable">
                    <CheckIcon size={12} />
                    Granted
                  </span>
                ) : mac ? (
                  <button type="button" className="shrink-0 rounded-lg bg-accent px-3 py-1 text-[12px] font-semibold text-white" onClick={() => void grant()}>
                    Grant
                  </button>
                ) : (
                  <span className="shrink-0 rounded-full bg-white/[0.08] px-2.5 py-1 text-[12px] font-medium text-ink-2">Unavailable</span>
                )}
              </div>
              {denied && <p className="px-1 text-[11.5px] leading-snug text-ink-3">{text("onboardingDeniedNote")}</p>}
              <label className="flex cursor-pointer items-start gap-3 rounded-xl border border-line bg-card p-4">
                <div className="min-w-0 flex-1">
                  <div className="text-[13.5px] font-semibold text-ink">Start at login</div>
                  <p className="mt-1 text-[12px] leading-snug text-ink-3">
                    So the day is captured from the first email, not from when you remember to open the app.
                  </p>
                </div>
                <input type="checkbox" className="mt-1 h-4 w-4 accent-accent" checked={startAtLogin} onChange={(e) => setStartAtLogin(e.target.checked)} />
              </label>
              <div className="rounded-xl border border-line bg-card p-4">
                <label className="flex cursor-pointer items-start gap-3">
                  <div className="min-w-0 flex-1">
                    <div className="text-[13.5px] font-semibold text-ink">Daily reminder</div>
                    <p className="mt-1 text-[12px] leading-snug text-ink-3">
                      A nudge at the end of the day, in case your hours live in another system. Only on days you actually worked.
                    </p>
                  </div>
                  <input type="checkbox" className="mt-1 h-4 w-4 accent-accent" checked={reminder} onChange={(e) => setReminder(e.target.checked)} />
                </label>
                {reminder && (
                  <input
                    type="time"
                    aria-label="Reminder time"
                    value={reminderTime}
                    onChange={(e) => setReminderTime(e.target.value)}
                    className="mt-3 rounded-lg border border-line-strong bg-card-2 px-3 py-1.5 font-mono text-[12.5px] text-ink"
                  />
                )}
              </div>
            </div>
            <div className="mt-5 flex items-center justify-between">
              <button type="button" className="text-[13px] text-ink-2 hover:text-ink" onClick={() => setStep(0)}>
                ← Back
              </button>
              <button type="button" className={`${ACCENT_BUTTON} min-w-[150px] justify-center`} onClick={() => setStep(2)}>
                {denied ? "Continue anyway" : "Continue"}
              </button>
            </div>
          </>
        )}
        {step === 2 && (
          <div className="m-auto flex max-w-[360px] flex-col items-center text-center">
            <span className="flex h-16 w-16 items-center justify-center rounded-full bg-billable text-white">
              <CheckIcon size={30} />
            </span>
            <h1 className="mt-5 text-[22px] font-bold text-ink">You're all set</h1>
            <p className="mt-2 text-[13.5px] leading-relaxed text-ink-2">
              Pelmor is recording your day. Closing the window doesn't stop it — {text("onboardingRunsOn")} Work as usual,
              then hit <b className="font-semibold text-ink">Analyze day</b> and your timesheet writes itself.
            </p>
            <button type="button" className={`${ACCENT_BUTTON} mt-6`} onClick={() => void finish()}>
              Start tracking
            </button>
          </div>
        )}
      </div>
    </div>
  );
}
