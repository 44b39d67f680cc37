// Shrinks the window for first-run onboarding and grows it back afterwards, inside
// the desktop shell only. The window operations are the shell's; they are reached
// through WindowOps so the steps can be driven without a window.

export interface Size {
  width: number;
  height: number;
}

export const ONBOARDING_WINDOW_SIZE: Size = { width: 460, height: 640 };
export const MAIN_WINDOW_SIZE: Size = { width: 1100, height: 720 };
export const MIN_WINDOW_SIZE: Size = { width: 880, height: 600 };
export const GROW_STEPS = 20;
export const GROW_STEP_MS = 18;

/** The shell's operations on the page's own window; each may reject with a text. */
export interface WindowOps {
  /** null removes the minimum size. */
  setMinSize(size: Size | null): Promise<void>;
  setResizable(resizable: boolean): Promise<void>;
  setSize(size: Size): Promise<void>;
  center(): Promise<void>;
}

export const easeOutCubic = (t: number): number => 1 - (1 - t) ** 3;

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** The size at step i of the grow animation (1..GROW_STEPS), rounded half up. */
export function growStepSize(i: number): Size {
  const e = easeOutCubic(i / GROW_STEPS);
  const from = ONBOARDING_WINDOW_SIZE;
  const to = MAIN_WINDOW_SIZE;
  return {
    width: Math.floor(from.width + (to.width - from.width) * e + 0.5),
    height: Math.floor(from.height + (to.height - from.height) * e + 0.5),
  };
}

/** Fixed, small, centred; the first failing step ends it silently. */
export async function shrinkWindow(ops: WindowOps): Promise<void> {
  try {
    await ops.setMinSize(null);
    await ops.setResizable(false);
    await ops.setSize(ONBOARDING_WINDOW_SIZE);
    await ops.center();
  } catch {
    // The window stays at whatever it reached.
  }
}

/** Always starts from the onboarding size; a failure skips restoring the minimum and resizing. */
export async function animateWindowGrow(ops: WindowOps, reducedMotion: boolean): Promise<void> {
  if (reducedMotion) {
    await ops.setSize(MAIN_WINDOW_SIZE);
    await ops.center();
  } else {
    for (let i = 1; i <= GROW_STEPS; i++) {
      await ops.setSize(growStepSize(i));
      await ops.center();
      await sleep(GROW_STEP_MS);
    }
  }
  await ops.setMinSize(MIN_WINDOW_SIZE);
  await ops.setResizable(true);
}

/** Never fails. */
export async function growWindow(ops: WindowOps, reducedMotion: boolean): Promise<void> {
  try {
    await animateWindowGrow(ops, reducedMotion);
  } catch {
    // The window stays at whatever it reached.
  }
}

export function prefersReducedMotion(): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    ? window.matchMedia("(prefers-reduced-motion: reduce)").matches
    : false;
}

/** The shell's handle of the page's own window; its module is loaded on first use. */
export async function currentWindow() {
  const { getCurrentWindow } = await import("../api/window");
  return getCurrentWindow();
}

/** A size in logical pixels for the shell's window operations; its module is loaded on first use. */
export async function logicalSize(width: number, height: number) {
  const { LogicalSize } = await import("../api/dpi");
  return new LogicalSize(width, height);
}

/** WindowOps over the shell's window module. */
async function shellWindowOps(): Promise<WindowOps> {
  const win = await currentWindow();
  const logical = (size: Size) => logicalSize(size.width, size.height);
  return {
    setMinSize: async (size) => win.setMinSize(size ? await logical(size) : null),
    setResizable: (resizable) => win.setResizable(resizable),
    setSize: async (size) => win.setSize(await logical(size)),
    center: () => win.center(),
  };
}

/** Before onboarding shows: in the shell only; never fails. */
export async function shrinkWindowForOnboarding(live: boolean, ops?: WindowOps): Promise<void> {
  if (!live) return;
  try {
    await shrinkWindow(ops ?? (await shellWindowOps()));
  } catch {
    // The shell's window module could not be loaded: the window keeps its size.
  }
}

/** After onboarding has gone: in the shell only; never fails. */
export async function growWindowAfterOnboarding(live: boolean, ops?: WindowOps): Promise<void> {
  if (!live) return;
  try {
    await growWindow(ops ?? (await shellWindowOps()), prefersReducedMotion());
  } catch {
    // As above.
  }
}
