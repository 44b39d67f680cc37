/** Value of the body's data-shell attribute inside the desktop shell; the stylesheet selects it. */
export const SHELL_MARKER = "pelmor";

/** Marks the page body as running inside the shell. */
export function markShellBody(body: HTMLElement = document.body): void {
  body.dataset.shell = SHELL_MARKER;
}

/**
 * Marks the page body with the platform tracking_status reports, for the stylesheet's
 * rules that only hold on one platform (room for the Mac's window buttons).
 */
export function markPlatformBody(platform: string | null, body: HTMLElement = document.body): void {
  if (platform === null) delete body.dataset.platform;
  else body.dataset.platform = platform;
}
