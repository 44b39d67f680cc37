/** Value of the body's data-shell attribute inside the desktop shell; the stylesheet selects it. */
export const SHELL_MARKER = "pelmor";

/** Marks the page body as running inside the shell. */
export function markShellBody(body: HTMLElement = document.body): void {
  body.dataset.shell = SHELL_MARKER;
}

/**
 * Marks an element with a platform for the stylesheet's rules that only hold on one
 * platform: the body with the one tracking_status reports (room for the Mac's window
 * buttons), the root element with the one the shell hands over, before the first
 * layout (the font stacks).
 */
export function markPlatform(platform: string | null, element: HTMLElement): void {
  if (platform === null) delete element.dataset.platform;
  else element.dataset.platform = platform;
}
