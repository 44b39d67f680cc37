import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { parseRate } from "../projects/projectDraft";
import { dialogMinutes, inlineMinutes } from "../review/entryDraft";
import { NumberField, NumberTextField } from "./NumberField";

/** The field as its callers hold it: the stored number lives outside, in state. */
function Holder({ start, read, step, stored }: { start: number; read: (t: string) => number; step?: number; stored: (v: number) => void }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <NumberField
        aria-label="Number"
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

describe("NumberField", () => {
  it.each([
    ["dialog minutes, emptied", dialogMinutes, undefined, "", "", 0],
    ["dialog minutes, retyped", dialogMinutes, undefined, "900", "900", 900],
    ["dialog minutes, letters", dialogMinutes, undefined, "abc", "", 0],
    ["dialog minutes, digits among other keys", dialogMinutes, undefined, "1e-2+,3", "123", 123],
    ["inline minutes, emptied", inlineMinutes, 1, "", "", 1],
    ["inline minutes, a point rounds", inlineMinutes, 1, "2.5", "2.5", 3],
    ["inline minutes, a negative number", inlineMinutes, 1, "-5", "-5", 1],
    ["hourly rate, retyped", parseRate, 50, "900", "900", 900],
    ["hourly rate, a zero first", parseRate, 50, "0", "0", 0],
    ["hourly rate on a whole step takes a point", parseRate, 50, "95.5", "95.5", 95.5],
    ["hourly rate, a negative number", parseRate, 50, "-5", "-5", 0],
    ["hourly rate, a minus after digits does not enter", parseRate, 50, "5-", "5", 5],
    ["hours take a point", parseRate, 0.25, "1.5h", "1.5", 1.5],
  ])("%s: shows what was typed and stores the rule's number", async (_case, read, step, typed, shown, value) => {
    const stored = vi.fn();
    render(<Holder start={1200} read={read} step={step} stored={stored} />);
    const user = userEvent.setup();
    const field = screen.getByLabelText("Number");
    await user.clear(field);
    if (typed) await user.type(field, typed);
    expect(field).toHaveDisplayValue(shown);
    expect(stored).toHaveBeenLastCalledWith(value);
  });

  it("refuses a paste that is not a number as a whole", async () => {
    const stored = vi.fn();
    render(<Holder start={30} read={dialogMinutes} stored={stored} />);
    const user = userEvent.setup();
    const field = screen.getByLabelText("Number");
    await user.clear(field);
    await user.paste("12 min");
    expect(field).toHaveDisplayValue("");
    await user.paste("45");
    expect(field).toHaveDisplayValue("45");
    expect(stored).toHaveBeenLastCalledWith(45);
  });

  it.each([
    ["a rate with a point", parseRate, "95.50", "95.50", 95.5],
    ["a rate with a decimal comma", parseRate, "95,50", "", 0],
    ["a rate with a thousands comma", parseRate, "1,234", "", 0],
    ["minutes with a point", dialogMinutes, "2.5", "2.5", 3],
  ])("takes or refuses a paste of %s as a whole", async (_case, read, pasted, shown, value) => {
    const stored = vi.fn();
    render(<Holder start={1200} read={read} step={50} stored={stored} />);
    const user = userEvent.setup();
    const field = screen.getByLabelText("Number");
    await user.clear(field);
    await user.paste(pasted);
    expect(field).toHaveDisplayValue(shown);
    expect(stored).toHaveBeenLastCalledWith(value);
  });

  // The engines' own insertion of the point is tested in Chromium and in the real
  // window (tests/e2e); this DOM has no editing commands of its own.
  it.each([
    ["a number field", true, [["insertText", false, "."]]],
    ["a text field of whole numbers", false, []],
  ])("turns a typed comma in %s into the engine's insertion of a point, or refuses it", async (_case, rule, inserted) => {
    const execCommand = vi.fn(() => true);
    Object.defineProperty(document, "execCommand", { value: execCommand, configurable: true });
    try {
      const stored = vi.fn();
      render(
        rule ? (
          <Holder start={95} read={parseRate} step={50} stored={stored} />
        ) : (
          <NumberTextField aria-label="Number" value="95" onChange={stored} />
        ),
      );
      const user = userEvent.setup();
      const field = screen.getByLabelText("Number");
      await user.click(field);
      await user.keyboard(",");
      expect(field).toHaveDisplayValue("95");
      expect(execCommand.mock.calls).toEqual(inserted);
      expect(stored).not.toHaveBeenCalled();
    } finally {
      delete (document as { execCommand?: unknown }).execCommand;
    }
  });

  it("keeps a point and a minus out of a text field of whole numbers", async () => {
    function TextHolder() {
      const [text, setText] = useState("");
      return <NumberTextField aria-label="Number" value={text} onChange={setText} />;
    }
    render(<TextHolder />);
    await userEvent.setup().type(screen.getByLabelText("Number"), "-1.5");
    expect(screen.getByLabelText("Number")).toHaveDisplayValue("15");
  });

  it("shows a value set from outside in place of the typed text", async () => {
    render(<Holder start={1200} read={dialogMinutes} stored={() => {}} />);
    const user = userEvent.setup();
    await user.clear(screen.getByLabelText("Number"));
    await user.click(screen.getByRole("button", { name: "Reset" }));
    expect(screen.getByLabelText("Number")).toHaveDisplayValue("45");
  });
});
