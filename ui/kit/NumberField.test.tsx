import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { typedFigure } from "../invoices/InvoiceLineRows";
import { parseMinimum, parseRate } from "../projects/projectDraft";
import { dialogMinutes, inlineMinutes } from "../review/entryDraft";
import { NumberField } from "./NumberField";

/** The field as its callers hold it: the stored number lives outside, in state. */
function Holder({ start, read, step, stored }: { start: number; read: (t: string) => number; step?: number; stored: (v: number) => void }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <NumberField
        aria-label="Number"
        min={0}
        step={step}
        value={value}
        read={read}
        onChange={(v) => {
          setValue(v);
          stored(v);
        }}
      />
      <button type="button" onClick={() => setValue(45)}>
        Reset
      </button>
    </>
  );
}

function open(start: number, read: (t: string) => number, step?: number) {
  const stored = vi.fn();
  render(<Holder start={start} read={read} step={step} stored={stored} />);
  return { stored, field: screen.getByLabelText("Number") as HTMLInputElement, user: userEvent.setup() };
}

/** A drop as the engine hands it over: the text is in the field, then the input event. */
function drop(field: HTMLInputElement, at: number, text: string) {
  fireEvent.input(field, { target: { value: field.value.slice(0, at) + text + field.value.slice(at) }, inputType: "insertFromDrop", data: text });
}

type Edit = "type" | "type over all" | "type at 1" | "paste over all" | "paste at 1" | "drop at 1";

async function edit(how: Edit, field: HTMLInputElement, user: ReturnType<typeof userEvent.setup>, text: string) {
  const all = { initialSelectionStart: 0, initialSelectionEnd: field.value.length };
  const at1 = { initialSelectionStart: 1, initialSelectionEnd: 1 };
  if (how === "type") {
    await user.clear(field);
    if (text) await user.type(field, text);
  } else if (how === "type over all") await user.type(field, text, all);
  else if (how === "type at 1") await user.type(field, text, at1);
  else if (how === "drop at 1") drop(field, 1, text);
  else {
    await user.click(field);
    const [start, end] = how === "paste at 1" ? [1, 1] : [0, field.value.length];
    field.setSelectionRange(start, end);
    await user.paste(text);
  }
}

describe("NumberField", () => {
  // [case, rule, start, edit, what, shown while typing, stored (null: nothing), shown once the edit ends]
  it.each<[string, (t: string) => number, number, Edit, string, string, number | null, string]>([
    ["a rate, a minus over the selection", parseRate, 1200, "type over all", "-5", "-5", 0, "0"],
    ["a rate, an exponent", parseRate, 1200, "type", "1e3", "1e3", 1000, "1000"],
    ["a rate, a decimal comma", parseRate, 1200, "type", "1,5", "1.5", 1.5, "1.5"],
    ["a rate, a point", parseRate, 1200, "type over all", "95.5", "95.5", 95.5, "95.5"],
    ["a rate, letters and a unit after it", parseRate, 1200, "type over all", "12 kr", "12", 12, "12"],
    ["a rate, a second point", parseRate, 1200, "type over all", "1.5.", "1.5", 1.5, "1.5"],
    ["a rate, a minus typed in the middle", parseRate, 45, "type at 1", "-", "45", null, "45"],
    ["a rate, a point typed in the middle", parseRate, 45, "type at 1", ".", "4.5", 4.5, "4.5"],
    ["a rate, a letter typed in the middle", parseRate, 45, "type at 1", "x", "45", null, "45"],
    ["a rate, a paste with a thousands comma", parseRate, 1200, "paste over all", "1,234", "1200", null, "1200"],
    ["a rate, a paste with a decimal comma", parseRate, 1200, "paste over all", "95,50", "1200", null, "1200"],
    ["a rate, a paste with a unit", parseRate, 1200, "paste over all", "12 min", "1200", null, "1200"],
    ["a rate, a pasted exponent", parseRate, 1200, "paste over all", "1e3", "1e3", 1000, "1000"],
    ["a rate, a pasted negative number", parseRate, 1200, "paste over all", "-5", "-5", 0, "0"],
    ["a rate, a point pasted in the middle", parseRate, 12, "paste at 1", ".", "1.2", 1.2, "1.2"],
    ["a rate, a paste that breaks the number in the middle", parseRate, 12, "paste at 1", "-3", "12", null, "12"],
    ["a rate, digits dropped in the middle", parseRate, 12, "drop at 1", "50", "1502", 1502, "1502"],
    ["a rate, letters dropped in the middle", parseRate, 12, "drop at 1", "ab", "12", null, "12"],
    ["a rate, a minus dropped in the middle", parseRate, 12, "drop at 1", "-", "12", null, "12"],
    ["a minimum, a point it rounds away", parseMinimum, 30, "type over all", "12.6", "12.6", 13, "13"],
    ["a minimum, a comma it rounds away", parseMinimum, 30, "type over all", "12,6", "12.6", 13, "13"],
    ["a minimum, emptied", parseMinimum, 30, "type", "", "", 0, "0"],
    ["inline minutes, a point", inlineMinutes, 60, "type over all", "2.5", "2.5", 3, "3"],
    ["inline minutes, a minus", inlineMinutes, 60, "type over all", "-5", "-5", 1, "1"],
    ["inline minutes, a pasted exponent", inlineMinutes, 60, "paste over all", "1e2", "1e2", 100, "100"],
    ["dialog minutes, a minus alone", dialogMinutes, 45, "type over all", "-", "-", 0, "0"],
    ["dialog minutes, retyped", dialogMinutes, 45, "type", "900", "900", 900, "900"],
    ["dialog minutes, a leading zero", dialogMinutes, 45, "type", "0900", "0900", 900, "900"],
    ["hours, a decimal comma", typedFigure, 1, "type over all", "1,5", "1.5", 1.5, "1.5"],
    ["hours, a point first", typedFigure, 1, "type over all", ".5", ".5", 0.5, "0.5"],
  ])("%s: shows what was typed, stores the rule's number, then shows that", async (_case, read, start, how, what, shown, value, committed) => {
    const { stored, field, user } = open(start, read);
    await edit(how, field, user, what);
    expect(field).toHaveDisplayValue(shown);
    if (value === null) expect(stored).not.toHaveBeenCalled();
    else expect(stored).toHaveBeenLastCalledWith(value);
    fireEvent.blur(field);
    expect(field).toHaveDisplayValue(committed);
  });

  it("puts a typed comma in through the engine's own editing where it has that", async () => {
    const execCommand = vi.fn(() => true);
    Object.defineProperty(document, "execCommand", { value: execCommand, configurable: true });
    try {
      const { field, user } = open(95, parseRate, 50);
      await user.click(field);
      await user.keyboard(",");
      // This stand-in inserts nothing: the engine's insertion is tested in Chromium and the real window.
      expect(execCommand.mock.calls).toEqual([["insertText", false, "."]]);
      expect(field).toHaveDisplayValue("95");
    } finally {
      delete (document as { execCommand?: unknown }).execCommand;
    }
  });

  it.each([
    ["a rate steps up by its step", parseRate, 1200, 50, "{ArrowUp}", 1250],
    ["a minimum steps down no further than 0", parseMinimum, 3, 5, "{ArrowDown}", 0],
    ["hours step without float noise", typedFigure, 0.1, 0.25, "{ArrowUp}{ArrowUp}", 0.6],
  ])("%s with the arrow keys", async (_case, read, start, step, keys, value) => {
    const { stored, field, user } = open(start, read, step);
    await user.click(field);
    await user.keyboard(keys);
    expect(stored).toHaveBeenLastCalledWith(value);
    expect(field).toHaveDisplayValue(String(value));
  });

  it("shows a value set from outside in place of the typed text", async () => {
    const { field, user } = open(1200, dialogMinutes);
    await user.clear(field);
    expect(field).toHaveDisplayValue("");
    await user.click(screen.getByRole("button", { name: "Reset" }));
    expect(field).toHaveDisplayValue("45");
  });
});
