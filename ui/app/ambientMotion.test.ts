import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BEAT_MS, MOTION_IDLE_MS, startAmbientMotion } from "./ambientMotion";
import { setPageVisibility } from "../../tests/ui/support/kit/testVisibility";

let focused = true;
let stop: () => void = () => {};
const moving = () => document.documentElement.hasAttribute("data-motion");

beforeEach(() => {
  vi.useFakeTimers();
  focused = true;
  vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
});
afterEach(() => {
  stop();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("ambient motion", () => {
  it("runs while the focused page is used and stops, leaving no timer, once it is left alone", () => {
    stop = startAmbientMotion();
    expect(moving()).toBe(true);
    vi.advanceTimersByTime(MOTION_IDLE_MS - 1000);
    window.dispatchEvent(new Event("keydown"));
    vi.advanceTimersByTime(MOTION_IDLE_MS - 1);
    expect(moving()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(moving()).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
    window.dispatchEvent(new Event("pointermove"));
    expect(moving()).toBe(true);
  });

  it.each([
    ["the window loses focus", () => ((focused = false), window.dispatchEvent(new Event("blur")))],
    ["the window is hidden", () => ((focused = false), setPageVisibility("hidden"))],
  ])("stops at once when %s, and input meanwhile does not start it", (_, leave) => {
    stop = startAmbientMotion();
    leave();
    expect(moving()).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
    window.dispatchEvent(new Event("pointermove"));
    expect(moving()).toBe(false);
  });

  it("starts again when the window is shown and focused", () => {
    focused = false;
    stop = startAmbientMotion();
    expect(moving()).toBe(false);
    focused = true;
    setPageVisibility("visible");
    expect(moving()).toBe(true);
    stop();
    expect(moving()).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("beats once per BEAT_MS while it runs, and not at all under reduced motion", () => {
    const beating = () => document.documentElement.hasAttribute("data-beat");
    stop = startAmbientMotion();
    const flips: boolean[] = [];
    for (let t = BEAT_MS; t < MOTION_IDLE_MS; t += BEAT_MS) {
      vi.advanceTimersByTime(BEAT_MS);
      flips.push(beating());
    }
    expect(flips.slice(0, 4)).toEqual([true, false, true, false]);
    vi.advanceTimersByTime(MOTION_IDLE_MS);
    expect([moving(), beating(), vi.getTimerCount()]).toEqual([false, false, 0]);
    stop();

    const reduced = (query: string) =>
      ({ matches: query.includes("reduced-motion"), addEventListener() {}, removeEventListener() {} }) as unknown as MediaQueryList;
    Object.defineProperty(window, "matchMedia", { value: reduced, configurable: true });
    try {
      stop = startAmbientMotion();
      window.dispatchEvent(new Event("pointerdown"));
      expect([moving(), vi.getTimerCount()]).toEqual([false, 0]);
    } finally {
      delete (window as { matchMedia?: unknown }).matchMedia;
    }
  });
});
