/** Value of the body's data-shell attribute inside the desktop shell; the stylesheet selects it. */
export const SHELL_MARKER = "pelmor";

/** Marks the page body as running inside the shell. */
export function markShellBody(body: HTMLElement = document.body): void {
  body.dataset.shell = SHELL_MARKER;
}
