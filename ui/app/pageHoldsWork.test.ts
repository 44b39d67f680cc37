import { afterEach, describe, expect, it } from "vitest";
import { openLayer } from "../kit/modalStack";
import { answerReleaseChecks, pageHoldsWork } from "./pageHoldsWork";

afterEach(() => {
  document.body.innerHTML = "";
  Reflect.deleteProperty(window, "__PELMOR__");
});

/** Puts `html` in the page and focuses the first element matching `focus`. */
function page(html: string, focus: string | null) {
  document.body.innerHTML = html;
  if (focus) document.body.querySelector<HTMLElement>(focus)!.focus();
}

describe("pageHoldsWork", () => {
  it.each([
    ["nothing open and nothing focused", "<button>Go</button><input value='typed'>", null, false],
    ["a dialog open", "<div role='dialog' aria-label='Entry'><button>Save</button></div>", null, true],
    ["onboarding (a modal dialog) showing", "<div aria-modal='true'></div>", null, true],
    ["an editor in place of a row", "<div data-holds-input><select><option>A</option></select></div>", null, true],
    ["a focused field with text", "<input value='Kick-off call'>", "input", true],
    ["a focused search field with text", "<input type='search' value='harbor'>", "input", true],
    ["a focused empty field", "<input value=''>", "input", false],
    ["a focused text area with text", "<textarea>notes</textarea>", "textarea", true],
    ["a focused editable block with text", "<div contenteditable='true' tabindex='0'>x</div>", "div", true],
    ["a focused check box", "<input type='checkbox' checked>", "input", false],
    ["a focused button", "<button>Go</button>", "button", false],
  ])("%s → %s", (_what, html, focus, holds) => {
    page(html, focus);
    expect(pageHoldsWork()).toBe(holds);
  });

  it("holds while a modal layer is open and lets go once it closes", () => {
    page("<section tabindex='-1'><button>Only</button></section>", null);
    const close = openLayer({ region: document.querySelector("section")!, opener: null, onEscape: () => {} });
    expect(pageHoldsWork()).toBe(true);
    close();
    expect(pageHoldsWork()).toBe(false);
  });

  it("answers the shell's question with the page as it is when asked", () => {
    let check: (() => boolean) | undefined;
    Object.defineProperty(window, "__PELMOR__", {
      configurable: true,
      value: { post: async () => ({ ok: null }), on: () => () => {}, setBusyCheck: (c: () => boolean) => (check = c) },
    });
    answerReleaseChecks();
    page("<input value='half a sentence'>", "input");
    expect(check?.()).toBe(true);
    page("<button>Go</button>", null);
    expect(check?.()).toBe(false);
  });
});
