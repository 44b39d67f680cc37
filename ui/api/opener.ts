import { invoke } from "./core";

/** Opens a URL in the user's browser (only URLs within the opener's scope). */
export function openUrl(url: string): Promise<void> {
  return invoke<null>("opener:open_url", { url }).then(() => undefined);
}

/** Opens a file with its default application. */
export function openPath(path: string): Promise<void> {
  return invoke<null>("opener:open_path", { path }).then(() => undefined);
}

/** Shows the files in their folder in the file manager. */
export function revealItemInDir(paths: string[]): Promise<void> {
  return invoke<null>("opener:reveal_path", { paths }).then(() => undefined);
}
