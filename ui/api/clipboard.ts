import { invoke } from "./core";

/** Puts the text on the system clipboard. */
export function writeText(text: string): Promise<void> {
  return invoke<null>("clipboard:write_text", { text }).then(() => undefined);
}
