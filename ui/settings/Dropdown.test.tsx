import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { Dropdown } from "./Dropdown";

const OPTIONS = [
  { value: "60", label: "1 minute" },
  { value: "150", label: "2½ minutes" },
  { value: "300", label: "5 minutes" },
];

function setup(value = "150") {
  const onChange = vi.fn();
  const outside = vi.fn();
  render(
    <div>
      <button type="button" onMouseDown={outside}>
        outside
      </button>
      <Dropdown value={value} options={OPTIONS} onChange={onChange} ariaLabel="Away after" />
    </div>,
  );
  const button = screen.getByRole("button", { name: "Away after" });
  const highlighted = () => screen.getByRole("listbox").querySelector("[data-highlighted]")?.textContent;
  return { onChange, outside, button, highlighted };
}

describe("Dropdown", () => {
  it.each([
    ["Enter opens on the current value, ArrowDown moves, Enter picks", "150", ["Enter", "ArrowDown", "Enter"], "300"],
    ["ArrowDown opens; moving stops at the last option", "150", ["ArrowDown", "ArrowDown", "ArrowDown", "Enter"], "300"],
    ["ArrowUp stops at the first option", "150", [" ", "ArrowUp", "ArrowUp", "Enter"], "60"],
    ["an unmatched value opens on the first option", "120", ["Enter", "Enter"], "60"],
    ["picking the selected option writes nothing", "150", ["Enter", "Enter"], null],
    ["Escape closes without a change", "150", ["Enter", "ArrowDown", "Escape"], null],
  ] as const)("%s", (_name, value, keys, picked) => {
    const { onChange, button } = setup(value);
    for (const key of keys) fireEvent.keyDown(button, { key });
    expect(screen.queryByRole("listbox")).toBeNull();
    if (picked === null) expect(onChange).not.toHaveBeenCalled();
    else expect(onChange).toHaveBeenCalledExactlyOnceWith(picked);
  });

  it("shows the raw value no option matches, and marks the selected option", () => {
    const { button, highlighted } = setup("120");
    expect(button).toHaveTextContent("120");
    fireEvent.click(button);
    expect(button).toHaveAttribute("aria-expanded", "true");
    expect(highlighted()).toBe("1 minute");
    expect(screen.getAllByRole("option").filter((o) => o.getAttribute("aria-selected") === "true")).toEqual([]);
  });

  it("highlights under the mouse and picks on click", () => {
    const { button, onChange, highlighted } = setup();
    fireEvent.click(button);
    expect(screen.getByRole("option", { name: "2½ minutes" })).toHaveAttribute("aria-selected", "true");
    fireEvent.mouseEnter(screen.getByRole("option", { name: "1 minute" }));
    expect(highlighted()).toBe("1 minute");
    fireEvent.click(screen.getByRole("option", { name: "1 minute" }));
    expect(onChange).toHaveBeenCalledExactlyOnceWith("60");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("a press outside closes it and goes no further; Escape goes no further", () => {
    const { button, outside } = setup();
    const onKey = vi.fn();
    document.addEventListener("keydown", onKey);
    fireEvent.click(button);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(onKey).not.toHaveBeenCalled();
    fireEvent.click(button);
    fireEvent.mouseDown(screen.getByRole("button", { name: "outside" }));
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(outside).not.toHaveBeenCalled();
    document.removeEventListener("keydown", onKey);
  });
});
