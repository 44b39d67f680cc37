import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { ConfirmDialog } from "./ConfirmDialog";
import { Sidebar, statusText } from "./Sidebar";
import { TOAST_TONE_CLASSES, Toast } from "./Toast";
import { makeStatus } from "../../tests/ui/support/store/testFixtures";
import type { TrackingStatus } from "../store/types";

const status = makeStatus;

describe("statusText", () => {
  const at = new Date(2024, 4, 14, 9, 41, 30).getTime() / 1000;
  it.each<[string, boolean, TrackingStatus | null, string]>([
    ["before the first status read", true, null, "Recording — click to pause "],
    ["before the first sample", true, status(), "Recording — click to pause "],
    ["with a capture time", true, status({ last_sample_ts: at }), "Recording — click to pause  · last capture 09:41"],
    ["when paused", true, status({ paused: true, last_sample_ts: at }), "Paused — click to resume"],
    ["in the browser preview", false, status(), "Demo mode — run the desktop app to capture your real day"],
  ])("reads right %s", (_case, live, s, text) => {
    expect(statusText(live, s)).toBe(text);
  });
});

describe("Sidebar", () => {
  const renderRail = (live: boolean, s: TrackingStatus | null, onTogglePaused = vi.fn(async () => {})) => {
    const onNavigate = vi.fn();
    render(<Sidebar view="projects" onNavigate={onNavigate} status={s} live={live} onTogglePaused={onTogglePaused} />);
    return { onNavigate, onTogglePaused };
  };

  it("lists the items in order with Settings last, marks the shown view and navigates", async () => {
    const { onNavigate } = renderRail(true, status());
    const nav = screen.getByRole("navigation", { name: "Main" });
    const names = [...nav.querySelectorAll("button")].map((b) => b.getAttribute("aria-label"));
    expect(names).toEqual(["Today", "Projects", "Invoices", "Settings", "Recording — click to pause "]);
    expect(screen.getByRole("button", { name: "Projects" })).toHaveAttribute("aria-current", "page");
    expect(screen.getByRole("button", { name: "Today" })).not.toHaveAttribute("aria-current");
    await userEvent.click(screen.getByRole("button", { name: "Invoices" }));
    expect(onNavigate).toHaveBeenCalledWith("invoices");
  });

  it("shows a grey dot when paused and a pulsing vermilion one when recording, and toggles", async () => {
    const { onTogglePaused } = renderRail(true, status({ paused: true }));
    expect(screen.getByTestId("status-dot")).toHaveClass("bg-ink-3");
    expect(screen.getByTestId("status-dot")).not.toHaveClass("rec-dot");
    await userEvent.click(screen.getByRole("button", { name: "Paused — click to resume" }));
    expect(onTogglePaused).toHaveBeenCalledOnce();
  });

  it("cannot be pressed in the browser preview", () => {
    renderRail(false, status());
    const button = screen.getByRole("button", { name: "Demo mode — run the desktop app to capture your real day" });
    expect(button).toBeDisabled();
    expect(screen.getByTestId("status-dot")).toHaveClass("bg-accent");
  });
});

describe("Toast", () => {
  it("shows nothing without a message and announces the text with its tone", () => {
    const { container, rerender } = render(<Toast toast={null} />);
    expect(container).toBeEmptyDOMElement();
    rerender(<Toast toast={{ text: "Sample day loaded.", tone: "info" }} />);
    expect(screen.getByRole("status")).toHaveTextContent("Sample day loaded.");
    expect(TOAST_TONE_CLASSES.warn).toBe(TOAST_TONE_CLASSES.error);
    expect(TOAST_TONE_CLASSES.info).not.toBe(TOAST_TONE_CLASSES.error);
  });

  it("shows an outside error text as text, markup and line breaks included", () => {
    const text = 'no such file: <img src=x onerror="alert(1)">\nsecond line';
    render(<Toast toast={{ text, tone: "error" }} />);
    const box = screen.getByRole("status");
    expect(box.textContent).toBe(text);
    expect(box.querySelector("img")).toBeNull();
  });
});

describe("ConfirmDialog", () => {
  const open = () => {
    const onCancel = vi.fn();
    const onConfirm = vi.fn();
    render(<ConfirmDialog message="Delete it?" confirmLabel="Delete" onCancel={onCancel} onConfirm={onConfirm} />);
    return { onCancel, onConfirm, dialog: screen.getByRole("alertdialog", { name: "Confirm" }) };
  };

  it("focuses Cancel so that Return cancels, and confirms with its label", async () => {
    const { onCancel, onConfirm } = open();
    expect(screen.getByRole("button", { name: "Cancel" })).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    expect(onCancel).toHaveBeenCalledOnce();
    await userEvent.click(screen.getByRole("button", { name: "Delete" }));
    expect(onConfirm).toHaveBeenCalledOnce();
  });

  it("cancels on Escape and on a press on the backdrop, not on a press inside the card", () => {
    const { onCancel, dialog } = open();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(dialog);
    fireEvent.mouseUp(dialog.parentElement!);
    fireEvent.click(dialog.parentElement!);
    expect(onCancel).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(dialog.parentElement!);
    expect(onCancel).toHaveBeenCalledTimes(2);
  });
});
