import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Backend, ScreenPermission } from "../store/backend";
import { PlatformProvider } from "../kit/platformText";
import { setPageVisibility } from "../../tests/ui/support/kit/testVisibility";
import { Onboarding, PERMISSION_POLL_MS } from "./Onboarding";

function fakeBackend(opts: { permission?: ScreenPermission[]; failAt?: string; request?: boolean } = {}) {
  const calls: string[] = [];
  const answers = [...(opts.permission ?? [])];
  let last: ScreenPermission = "granted";
  const step = (name: string) => {
    calls.push(name);
    return name === opts.failAt ? Promise.reject("refused") : Promise.resolve();
  };
  const backend = {
    live: true,
    screenPermission: vi.fn(async () => (last = answers.shift() ?? last)),
    requestScreenPermission: vi.fn(async () => opts.request ?? false),
    setAutostart: vi.fn((on: boolean) => step(`setAutostart ${on}`)),
    setSetting: vi.fn((k: string, v: string) => step(`${k}=${v}`)),
  } as unknown as Backend;
  return { backend, calls };
}

const flush = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });

function start(opts: Parameters<typeof fakeBackend>[0] = {}, platform: string | null = "linux") {
  const { backend, calls } = fakeBackend(opts);
  const onDone = vi.fn();
  const openUrl = vi.fn(async () => {});
  render(
    <PlatformProvider platform={platform}>
      <Onboarding backend={backend} onDone={onDone} openUrl={openUrl} />
    </PlatformProvider>,
  );
  const click = (name: string | RegExp) => fireEvent.click(screen.getByRole("button", { name }));
  return { backend, calls, onDone, openUrl, click };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("Onboarding", () => {
  it("reads granted before the first answer, then polls every 2 s only on the access step", async () => {
    const { backend, click } = start({ permission: ["denied"] });
    expect(backend.screenPermission).not.toHaveBeenCalled();
    click("Get started");
    expect(screen.getByText("Granted")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Continue" })).toBeInTheDocument();
    await flush();
    expect(screen.getByRole("button", { name: "Continue anyway" })).toBeInTheDocument();
    expect(backend.screenPermission).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(PERMISSION_POLL_MS * 2));
    expect(backend.screenPermission).toHaveBeenCalledTimes(3);
    click("← Back");
    await act(() => vi.advanceTimersByTimeAsync(PERMISSION_POLL_MS * 3));
    expect(backend.screenPermission).toHaveBeenCalledTimes(3);
  });

  it("stops polling while the window is hidden and reads at once when it shows again", async () => {
    const { backend, click } = start({ permission: ["denied"] });
    click("Get started");
    await flush();
    expect(backend.screenPermission).toHaveBeenCalledTimes(1);
    setPageVisibility("hidden");
    await act(() => vi.advanceTimersByTimeAsync(PERMISSION_POLL_MS * 3));
    expect(backend.screenPermission).toHaveBeenCalledTimes(1);
    setPageVisibility("visible");
    expect(backend.screenPermission).toHaveBeenCalledTimes(2);
    await act(() => vi.advanceTimersByTimeAsync(PERMISSION_POLL_MS));
    expect(backend.screenPermission).toHaveBeenCalledTimes(3);
  });

  it("on a Mac, denied offers Grant, which opens the Screen Recording pane when the request says no", async () => {
    const { backend, openUrl, click } = start({ permission: ["denied", "denied", "granted"] }, "macos");
    click("Get started");
    await flush();
    expect(screen.getByText(/Switch it off and on again/)).toBeInTheDocument();
    click("Grant");
    await flush();
    expect(backend.requestScreenPermission).toHaveBeenCalledOnce();
    expect(openUrl).toHaveBeenCalledWith("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");
    await act(() => vi.advanceTimersByTimeAsync(PERMISSION_POLL_MS));
    expect(screen.getByText("Granted")).toBeInTheDocument();
  });

  it("on Linux, no display reads unavailable and offers no fix", async () => {
    const { click } = start({ permission: ["denied"] });
    click("Get started");
    await flush();
    expect(screen.getByText("Unavailable")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Grant" })).toBeNull();
    expect(screen.getByText(/No X display can be read/)).toBeInTheDocument();
  });

  it("keeps the choices across Back, and stores them in order when finished", async () => {
    const { calls, onDone, click } = start();
    click("Get started");
    fireEvent.click(screen.getByRole("checkbox", { name: /Start at login/ }));
    fireEvent.change(screen.getByLabelText("Reminder time"), { target: { value: "17:45" } });
    fireEvent.click(screen.getByRole("checkbox", { name: /Daily reminder/ }));
    expect(screen.queryByLabelText("Reminder time")).toBeNull();
    click("← Back");
    click("Get started");
    expect(screen.getByRole("checkbox", { name: /Start at login/ })).not.toBeChecked();
    click("Continue");
    click("Start tracking");
    await flush();
    expect(calls).toEqual(["setAutostart false", "reminder_enabled=0", "reminder_time=17:45", "onboarded=1"]);
    expect(onDone).toHaveBeenCalledExactlyOnceWith({ reminder_enabled: "0", reminder_time: "17:45", onboarded: "1" });
  });

  it.each([
    ["setAutostart true", []],
    ["reminder_enabled=1", ["setAutostart true"]],
    ["reminder_time=16:30", ["setAutostart true", "reminder_enabled=1"]],
    ["onboarded=1", ["setAutostart true", "reminder_enabled=1", "reminder_time=16:30"]],
  ])("a failing %s stops the sequence there and stays; pressing again starts over", async (failAt, before) => {
    const { calls, onDone, click } = start({ failAt });
    click("Get started");
    click("Continue");
    click("Start tracking");
    await flush();
    expect(calls).toEqual([...before, failAt]);
    expect(onDone).not.toHaveBeenCalled();
    click("Start tracking");
    await flush();
    expect(calls.slice(before.length + 1)[0]).toBe("setAutostart true");
  });
});
