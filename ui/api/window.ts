import { invoke } from "./core";
import type { LogicalSize } from "./dpi";

/**
 * The attribute that makes an element a window-drag region: a left press on it
 * (not on a control inside it) moves the window, a double click toggles maximise.
 * The shell's injected script handles it; the page only sets the attribute.
 */
export const DRAG_REGION_ATTRIBUTE = "data-pelmor-drag-region";

/** The window the page runs in. Each operation resolves once the shell applied it. */
export interface ShellWindow {
  setSize(size: LogicalSize): Promise<void>;
  /** null removes the minimum. */
  setMinSize(size: LogicalSize | null): Promise<void>;
  setResizable(resizable: boolean): Promise<void>;
  center(): Promise<void>;
  startDragging(): Promise<void>;
  toggleMaximize(): Promise<void>;
}

const run = (cmd: string, args: Record<string, unknown> = {}) => invoke<null>(cmd, args).then(() => undefined);

const current: ShellWindow = {
  setSize: (size) => run("window:set_size", size.toArgs()),
  setMinSize: (size) => run("window:set_min_size", size ? size.toArgs() : { size: null }),
  setResizable: (resizable) => run("window:set_resizable", { resizable }),
  center: () => run("window:center"),
  startDragging: () => run("window:start_dragging"),
  toggleMaximize: () => run("window:toggle_maximize"),
};

/** The page's own window (there is only one). */
export function getCurrentWindow(): ShellWindow {
  return current;
}
