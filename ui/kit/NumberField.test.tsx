import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { parseRate } from "../projects/projectDraft";
import { dialogMinutes, inlineMinutes } from "../review/entryDraft";
import { NumberField } from "./NumberField";

/** The field as its callers hold it: the stored number lives outside, in state. */
function Holder({
  start,
  read,
  step,
  decimals,
  stored,
}: {
  start: number;
  read: (t: string) => number;
  step?: number;
  decimals?: boolean;
  stored: (v: number) => void;
}) {
  const [value, setValue] = useState(start);
  return (
    <>
      <NumberField
        aria-label="Number"
        step={step}
        decimals={decimals}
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
    ["dialog minutes, emptied", dialogMinutes, undefined, false, "", "", 0],
    ["dialog minutes, retyped", dialogMinutes, undefined, false, "900", "900", 900],
    ["dialog minutes, letters", dialogMinutes, undefined, false, "abc", "", 0],
    ["dialog minutes, digits among other keys", dialogMinutes, undefined, false, "1e-2+,3", "123", 123],
    ["inline minutes, emptied", inlineMinutes, 1, false, "", "", 1],
    ["inline minutes, a point does not enter", inlineMinutes, 1, false, "2.5", "25", 25],
    ["whole minutes on a fractional step, a point does not enter", inlineMinutes, 0.25, false, "2.5", "25", 25],
    ["hourly rate, retyped", parseRate, 50, true, "900", "900", 900],
    ["hourly rate, a zero first", parseRate, 50, true, "0", "0", 0],
    ["hourly rate on a whole step takes a point", parseRate, 50, true, "95.5", "95.5", 95.5],
    ["hours take a point", parseRate, 0.25, true, "1.5h", "1.5", 1.5],
  ])("%s: shows what was typed and stores the rule's number", async (_case, read, step, decimals, typed, shown, value) => {
    const stored = vi.fn();
    render(<Holder start={1200} read={read} step={step} decimals={decimals} stored={stored} />);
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
    ["a rate with a point", true, "95.50", "95.50", 95.5],
    ["a rate with a decimal comma", true, "95,50", "", 0],
    ["a rate with a thousands comma", true, "1,234", "", 0],
    ["minutes with a point", false, "2.5", "", 0],
  ])("takes or refuses a paste of %s as a whole", async (_case, decimals, pasted, shown, value) => {
    const stored = vi.fn();
    render(<Holder start={1200} read={parseRate} step={50} decimals={decimals} stored={stored} />);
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
    ["a rate", true, [["insertText", false, "."]]],
    ["minutes", false, []],
  ])("turns a typed comma in %s into the engine's insertion of a point, or refuses it", async (_case, decimals, inserted) => {
    const execCommand = vi.fn(() => true);
    Object.defineProperty(document, "execCommand", { value: execCommand, configurable: true });
    try {
      const stored = vi.fn();
      render(<Holder start={95} read={parseRate} step={50} decimals={decimals} stored={stored} />);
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

  it("shows a value set from outside in place of the typed text", async () => {
    render(<Holder start={1200} read={dialogMinutes} stored={() => {}} />);
    const user = userEvent.setup();
    await user.clear(screen.getByLabelText("Number"));
    await user.click(screen.getByRole("button", { name: "Reset" }));
    expect(screen.getByLabelText("Number")).toHaveDisplayValue("45");
  });
});
