import { invoke } from "./core";

/**
 * Restarts the application: the shell ends its loop and starts the program again.
 * Ending the process without a restart is not offered to the page.
 */
export function relaunch(): Promise<void> {
  return invoke<null>("process:restart").then(() => undefined);
}
