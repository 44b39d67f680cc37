import { afterEach, describe, expect, it, vi } from "vitest";
import {
  growStepSize,
  growWindow,
  growWindowAfterOnboarding,
  shrinkWindow,
  shrinkWindowForOnboarding,
  type Size,
  type WindowOps,
} from "./windowSizing";

/** Records each window operation; fails the named one when asked. */
function recorder(failOn?: string) {
  const calls: string[] = [];
  const step = (name: string) => async () => {
    calls.push(name);
    if (name === failOn) throw "window operation failed";
  };
  const ops: WindowOps = {
    setMinSize: (s: Size | null) => step(s ? `min ${s.width}x${s.height}` : "min none")(),
    setResizable: (r: boolean) => step(`resizable ${r}`)(),
    setSize: (s: Size) => step(`size ${s.width}x${s.height}`)(),
    center: () => step("center")(),
  };
  return { ops, calls };
}

afterEach(() => vi.useRealTimers());

describe("window sizing", () => {
  it("shrinks to a fixed, centred onboarding window, stopping at the first failure", async () => {
    const ok = recorder();
    await shrinkWindow(ok.ops);
    expect(ok.calls).toEqual(["min none", "resizable false", "size 460x640", "center"]);
    const failing = recorder("resizable false");
    await expect(shrinkWindow(failing.ops)).resolves.toBeUndefined();
    expect(failing.calls).toEqual(["min none", "resizable false"]);
  });

  it.each([
    [1, 551, 651],
    [10, 1020, 710],
    [20, 1100, 720],
  ])("grows through step %d at %dx%d", (i, width, height) => {
    expect(growStepSize(i)).toEqual({ width, height });
  });

  it("animates in 20 centred steps 18 ms apart, then restores the minimum and resizing", async () => {
    vi.useFakeTimers();
    const { ops, calls } = recorder();
    const done = growWindow(ops, false);
    await vi.advanceTimersByTimeAsync(20 * 18);
    await done;
    expect(calls.filter((c) => c.startsWith("size"))).toHaveLength(20);
    expect(calls.slice(0, 2)).toEqual(["size 551x651", "center"]);
    expect(calls.slice(-4)).toEqual(["size 1100x720", "center", "min 880x600", "resizable true"]);
  });

  it("jumps straight to the working size with reduced motion", async () => {
    const { ops, calls } = recorder();
    await growWindow(ops, true);
    expect(calls).toEqual(["size 1100x720", "center", "min 880x600", "resizable true"]);
  });

  it("swallows a failure during the grow and then leaves minimum and resizing alone", async () => {
    const { ops, calls } = recorder("size 1100x720");
    await expect(growWindow(ops, true)).resolves.toBeUndefined();
    expect(calls).toEqual(["size 1100x720"]);
  });
});

describe("window sizing through the shell", () => {
  afterEach(() => {
    delete window.__PELMOR__;
  });

  it("does nothing in the browser preview", async () => {
    const { ops, calls } = recorder();
    await shrinkWindowForOnboarding(false, ops);
    await growWindowAfterOnboarding(false, ops);
    expect(calls).toEqual([]);
  });

  it("sends the shell's window operations with their arguments", async () => {
    const sent: { cmd: string; args: unknown }[] = [];
    window.__PELMOR__ = {
      post: async (m) => {
        sent.push(m);
        return { ok: null };
      },
      on: () => () => {},
    };
    await shrinkWindowForOnboarding(true);
    expect(sent).toEqual([
      { cmd: "window:set_min_size", args: { size: null } },
      { cmd: "window:set_resizable", args: { resizable: false } },
      { cmd: "window:set_size", args: { width: 460, height: 640 } },
      { cmd: "window:center", args: {} },
    ]);
  });
});
