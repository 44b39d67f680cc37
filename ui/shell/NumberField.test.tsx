import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { parseRate } from "../projects/projectDraft";
import { dialogMinutes, inlineMinutes } from "../review/entryDraft";
import { NumberField } from "./NumberField";

/** The field as its callers hold it: the stored number lives outside, in state. */
function Holder({ start, read, stored }: { start: number; read: (t: string) => number; stored: (v: number) => void }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <NumberField
        aria-label="Number"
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
    ["dialog minutes, emptied", dialogMinutes, "", "", 0],
    ["dialog minutes, retyped", dialogMinutes, "900", "900", 900],
    ["inline minutes, emptied", inlineMinutes, "", "", 1],
    ["inline minutes, a fraction", inlineMinutes, "2.5", "2.5", 3],
    ["hourly rate, retyped", parseRate, "900", "900", 900],
    ["hourly rate, a zero first", parseRate, "0", "0", 0],
  ])("%s: shows what was typed and stores the rule's number", async (_case, read, typed, shown, value) => {
    const stored = vi.fn();
    render(<Holder start={1200} read={read} stored={stored} />);
    const user = userEvent.setup();
    const field = screen.getByLabelText("Number");
    await user.clear(field);
    if (typed) await user.type(field, typed);
    expect(field).toHaveDisplayValue(shown);
    expect(stored).toHaveBeenLastCalledWith(value);
  });

  it("shows a value set from outside in place of the typed text", async () => {
    render(<Holder start={1200} read={dialogMinutes} stored={() => {}} />);
    const user = userEvent.setup();
    await user.clear(screen.getByLabelText("Number"));
    await user.click(screen.getByRole("button", { name: "Reset" }));
    expect(screen.getByLabelText("Number")).toHaveDisplayValue("45");
  });
});
