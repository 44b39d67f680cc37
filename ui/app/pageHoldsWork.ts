// The shell lets the hidden window's page go after a while and loads it again on
// show, with the day coming back from the core. Before it does, it asks the page
// here whether that would lose something the user is in the middle of: the shell
// itself knows about unanswered commands and open requests, the page about what
// is typed and not saved yet.
import { shellBridge } from "../api/bridge";
import { openLayerCount } from "../kit/modalStack";

// Text the user can type into.
const TEXT_FIELD =
  "textarea, [contenteditable]:not([contenteditable=false]), input:not([type]), " +
  "input[type=text], input[type=search], input[type=email], input[type=url], input[type=number], " +
  "input[type=password], input[type=tel], input[type=date], input[type=time]";

/**
 * True while a dialog, an editor or a menu is open (each is a modal layer or a
 * dialog), an editor that works in place of a row marks itself data-holds-input,
 * or a text field with text in it has the focus.
 */
export function pageHoldsWork(doc: Document = document): boolean {
  if (openLayerCount() > 0) return true;
  if (doc.querySelector("[role=dialog], [role=alertdialog], [aria-modal=true], [data-holds-input]")) return true;
  const active = doc.activeElement;
  if (!(active instanceof HTMLElement) || !active.matches(TEXT_FIELD)) return false;
  const text = active instanceof HTMLInputElement || active instanceof HTMLTextAreaElement ? active.value : active.textContent;
  return (text ?? "") !== "";
}

/** Answers the shell's question from now on (nothing to do in a plain browser). */
export function answerReleaseChecks(doc: Document = document): void {
  shellBridge()?.setBusyCheck?.(() => pageHoldsWork(doc));
}
