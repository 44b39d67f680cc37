import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { parseRate } from "../projects/projectDraft";
import { dialogMinutes, inlineMinutes } from "../review/entryDraft";
import { NumberField } from "./NumberField";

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
    ["inline minutes, a point does not enter", inlineMinutes, 1, "2.5", "25", 25],
    ["hourly rate, retyped", parseRate, 50, "900", "900", 900],
    ["hourly rate, a zero first", parseRate, 50, "0", "0", 0],
    ["hours on a fractional step take a point", parseRate, 0.25, "1.5h", "1.5", 1.5],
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

  it("shows a value set from outside in place of the typed text", async () => {
    render(<Holder start={1200} read={dialogMinutes} stored={() => {}} />);
    const user = userEvent.setup();
    await user.clear(screen.getByLabelText("Number"));
    await user.click(screen.getByRole("button", { name: "Reset" }));
    expect(screen.getByLabelText("Number")).toHaveDisplayValue("45");
  });
});
