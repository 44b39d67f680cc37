import type { Notify } from "../kit/viewProps";

/** Runs the action; a failure becomes the toast "<label>: <message>" (tone error). */
export async function notifyOnError(action: () => Promise<unknown>, label: string, notify: Notify): Promise<void> {
  try {
    await action();
  } catch (e) {
    notify(`${label}: ${errorText(e)}`, "error");
  }
}

/** The message of an error object, or the text form of anything else thrown. */
export function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
