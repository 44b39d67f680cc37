import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Entry } from "../store/types";
import { ExportDialog } from "./ExportDialog";
import { makeEntry } from "../../tests/ui/support/review/testFixtures";

const fake = vi.hoisted(() => ({
  copyText: vi.fn<(text: string) => Promise<void>>(),
  setEntryStatus: vi.fn<(id: number, status: string) => Promise<void>>(),
}));
vi.mock("../kit/ipcBackend", () => ({ backend: fake }));

beforeEach(() => {
  fake.copyText.mockReset().mockResolvedValue(undefined);
  fake.setEntryStatus.mockReset().mockResolvedValue(undefined);
});

function open(entries: Entry[]) {
  const onClose = vi.fn();
  const onCopied = vi.fn();
  render(<ExportDialog entries={entries} onClose={onClose} onCopied={onCopied} />);
  return { onClose, onCopied, user: userEvent.setup() };
}

const copyButton = () => screen.getByRole("button", { name: "Copy to clipboard" });
const preview = () => screen.getByTestId("export-preview").textContent;

const approved = makeEntry({ id: 1, status: "approved", project: "Portal", minutes: 45 });
const suggested = makeEntry({ id: 2, status: "suggested", project: "Intranet", minutes: 30 });
const exported = makeEntry({ id: 3, status: "exported", project: "Admin", minutes: 15 });

describe("ExportDialog", () => {
  it("exports every entry of an all-suggested day without the checkbox and marks nothing", async () => {
    const { user, onCopied, onClose } = open([suggested, makeEntry({ id: 4, status: "suggested" })]);
    expect(screen.queryByLabelText("Approved only")).toBeNull();
    expect(screen.getByText("2 entries")).toBeInTheDocument();
    await user.click(copyButton());
    expect(fake.copyText).toHaveBeenCalledWith(expect.stringMatching(/^date,project,/));
    expect(fake.setEntryStatus).not.toHaveBeenCalled();
    expect(onCopied).toHaveBeenCalledWith("2 entries (CSV)");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("starts with only the settled entries and, with the flag off, still marks only the approved ones", async () => {
    const { user, onCopied } = open([approved, suggested, exported]);
    const flag = screen.getByLabelText("Approved only");
    expect(flag).toBeChecked();
    expect(preview()).not.toContain("Intranet");
    expect(screen.getByText("2 entries")).toBeInTheDocument();

    await user.click(flag);
    expect(preview()).toContain("Intranet");
    await user.click(screen.getByRole("tab", { name: "Markdown" }));
    expect(screen.getByRole("tab", { name: "Markdown" })).toHaveAttribute("aria-selected", "true");
    await user.click(copyButton());

    expect(fake.copyText.mock.calls[0][0]).toMatch(/^\| Project \| Client/);
    expect(fake.setEntryStatus.mock.calls).toEqual([[1, "exported"]]);
    expect(onCopied).toHaveBeenCalledWith("3 entries (MARKDOWN)");
  });

  it("copies exactly the previewed text and labels one entry in the singular", async () => {
    const { user, onCopied } = open([approved]);
    await user.click(screen.getByRole("tab", { name: "Plain text" }));
    expect(preview()).toBe("0.75h  Portal (ACME) — Checkout work");
    await user.click(copyButton());
    expect(fake.copyText).toHaveBeenCalledWith("0.75h  Portal (ACME) — Checkout work");
    expect(onCopied).toHaveBeenCalledWith("1 entry (TEXT)");
  });

  it("shows that nothing is selected and cannot copy when no entry is left", async () => {
    const { user } = open([]);
    expect(preview()).toBe("date,project,client,description,hours,billable");
    expect(copyButton()).toBeDisabled();
    await user.click(screen.getByRole("tab", { name: "Plain text" }));
    expect(screen.getByText("No entries selected.")).toBeInTheDocument();
    expect(screen.getByText("0 entries")).toBeInTheDocument();
  });

  it("copies once on a double click: the button waits while a copy runs", async () => {
    let release!: () => void;
    fake.copyText.mockImplementation(() => new Promise<void>((r) => (release = r)));
    const { user, onCopied } = open([approved]);
    await user.dblClick(copyButton());
    expect(copyButton()).toBeDisabled();
    await act(async () => release());
    expect(fake.copyText).toHaveBeenCalledTimes(1);
    expect(onCopied).toHaveBeenCalledTimes(1);
  });

  it("stays open, marks nothing and reports nothing when the clipboard refuses", async () => {
    fake.copyText.mockRejectedValue("clipboard unavailable");
    const { user, onCopied, onClose } = open([approved]);
    await user.click(copyButton());
    expect(fake.setEntryStatus).not.toHaveBeenCalled();
    expect(onCopied).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("stays open after a failed status change, and a second copy marks the rest", async () => {
    const second = makeEntry({ id: 5, status: "approved" });
    fake.setEntryStatus.mockImplementation(async (id) => {
      if (id === 5) throw "database is locked";
    });
    const { user, onCopied, onClose } = open([approved, second]);
    await user.click(copyButton());
    expect(fake.setEntryStatus.mock.calls).toEqual([[1, "exported"], [5, "exported"]]);
    expect(onClose).not.toHaveBeenCalled();
    expect(onCopied).not.toHaveBeenCalled();

    fake.setEntryStatus.mockReset().mockResolvedValue(undefined);
    await user.click(copyButton());
    expect(onCopied).toHaveBeenCalledWith("2 entries (CSV)");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("focuses its close button and closes on Escape and on a press on the backdrop", async () => {
    const { user, onClose } = open([approved]);
    expect(screen.getByRole("button", { name: "Close" })).toHaveFocus();
    await user.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
    await user.click(screen.getByRole("dialog", { name: "Export entries" }));
    expect(onClose).toHaveBeenCalledTimes(1);
    await user.click(screen.getByRole("dialog").parentElement as HTMLElement);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
