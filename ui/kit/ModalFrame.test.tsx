import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { ModalFrame } from "./ModalFrame";

/** A page with a button behind, and a dialog that can open a second one above it. */
function Page() {
  const [open, setOpen] = useState(0);
  return (
    <>
      <button type="button" onClick={() => setOpen(1)}>
        Open
      </button>
      <button type="button">Behind</button>
      {open >= 1 && (
        <ModalFrame label="Lower" widthClass="" onClose={() => setOpen(0)}>
          <button type="button">First</button>
          <button type="button" onClick={() => setOpen(2)}>
            More
          </button>
        </ModalFrame>
      )}
      {open >= 2 && (
        <ModalFrame label="Upper" widthClass="" layerClass="z-[60]" onClose={() => setOpen(1)}>
          <button type="button">Only</button>
        </ModalFrame>
      )}
    </>
  );
}

const setup = async () => {
  const user = userEvent.setup();
  render(<Page />);
  await user.click(screen.getByRole("button", { name: "Open" }));
  return user;
};
const dialog = (name: string) => screen.queryByRole("dialog", { name });
const button = (name: string) => screen.getByRole("button", { name });

describe("ModalFrame", () => {
  it("takes the focus on open and keeps Tab and Shift+Tab inside the card", async () => {
    const user = await setup();
    expect(button("First")).toHaveFocus();
    const visited: string[] = [];
    for (const shift of [false, false, false, true, true]) {
      await user.tab({ shift });
      visited.push(document.activeElement?.textContent ?? "");
    }
    expect(visited).toEqual(["More", "First", "More", "First", "More"]);
  });

  it("brings the focus back when something behind takes it", async () => {
    await setup();
    act(() => button("Behind").focus());
    expect(within(dialog("Lower")!).getByRole("button", { name: "First" })).toHaveFocus();
  });

  it("lets only the newest layer take Escape and hands the focus back on each close", async () => {
    const user = await setup();
    await user.click(button("More"));
    expect(button("Only")).toHaveFocus();
    await user.tab();
    expect(button("Only")).toHaveFocus();

    await user.keyboard("{Escape}");
    expect(dialog("Upper")).toBeNull();
    expect(dialog("Lower")).toBeInTheDocument();
    expect(button("More")).toHaveFocus();

    await user.keyboard("{Escape}");
    expect(dialog("Lower")).toBeNull();
    expect(button("Open")).toHaveFocus();
    await user.tab();
    expect(button("Behind")).toHaveFocus();
  });
});
