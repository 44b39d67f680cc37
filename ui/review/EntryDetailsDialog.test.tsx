import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Entry, Project } from "../store/types";
import { EntryDetailsDialog, type EntryDetailsDialogProps } from "./EntryDetailsDialog";
import { makeEntry, makeProject } from "../../tests/ui/support/review/testFixtures";

const PROJECTS = [makeProject({ name: "Portal", client: "ACME" }), makeProject({ id: 2, name: "Intranet", client: "Globex", billable: false })];

function openDialog(entry: Entry, projects: Project[] = PROJECTS) {
  const props: EntryDetailsDialogProps = {
    entry,
    projects,
    onClose: vi.fn(),
    onApprove: vi.fn(),
    onDismiss: vi.fn(),
    onRestore: vi.fn(),
    onSave: vi.fn(),
    onSaveProject: vi.fn(),
  };
  render(<EntryDetailsDialog {...props} />);
  return { ...props, user: userEvent.setup(), dialog: screen.getByRole("dialog", { name: "Entry details" }) };
}

const footerButtons = (dialog: HTMLElement) => within(dialog.querySelector("footer") as HTMLElement).queryAllByRole("button").map((b) => b.textContent);

describe("EntryDetailsDialog footer", () => {
  it("approves or dismisses an unchanged suggestion and closes", async () => {
    const entry = makeEntry();
    const { user, dialog, onApprove, onClose } = openDialog(entry);
    expect(screen.getByRole("button", { name: "Close" })).toHaveFocus();
    expect(footerButtons(dialog)).toEqual(["Not relevant", "Approve"]);
    await user.click(within(dialog).getByRole("button", { name: "Approve" }));
    expect(onApprove).toHaveBeenCalledWith(entry);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("offers only the undo for an approved entry, whose fields are not editable", async () => {
    const entry = makeEntry({ status: "approved" });
    const { user, dialog, onRestore, onClose } = openDialog(entry);
    expect(footerButtons(dialog)).toEqual(["Undo approval"]);
    expect(within(dialog).queryByLabelText("Minutes")).toBeNull();
    expect(within(dialog).queryByLabelText("Entry description")).toBeNull();
    await user.click(within(dialog).getByRole("button", { name: "Undo approval" }));
    expect(onRestore).toHaveBeenCalledWith(entry);
    expect(onClose).toHaveBeenCalled();
  });

  it("has no footer for a dismissed entry", () => {
    const { dialog } = openDialog(makeEntry({ status: "dismissed", project: "Gone" }));
    expect(dialog.querySelector("footer")).toBeNull();
    expect(within(dialog).queryByRole("button", { name: "Create project" })).toBeNull();
  });
});

describe("EntryDetailsDialog editing", () => {
  it("shows cleared minutes empty, counts them 0, saves 1, and keeps the old description when it was cleared", async () => {
    const entry = makeEntry({ minutes: 45, description: "Checkout work" });
    const { user, dialog, onSave, onClose } = openDialog(entry);
    const minutes = within(dialog).getByLabelText("Minutes");
    await user.clear(minutes);
    expect(minutes).toHaveDisplayValue("");
    expect(dialog).toHaveTextContent("0.00h · rules · 90% confident");
    await user.clear(within(dialog).getByLabelText("Entry description"));
    expect(footerButtons(dialog)).toEqual(["Discard", "Save changes"]);
    await user.click(within(dialog).getByRole("button", { name: "Save changes" }));
    expect(onSave).toHaveBeenCalledWith({ ...entry, minutes: 1 });
    expect(onClose).toHaveBeenCalled();
  });

  it("lets no letter into the minutes: typed \"abc\" leaves the entry's minutes as they were", async () => {
    const entry = makeEntry({ minutes: 45 });
    const { user, dialog, onSave } = openDialog(entry);
    const minutes = within(dialog).getByLabelText("Minutes");
    await user.type(minutes, "abc");
    expect(minutes).toHaveDisplayValue("45");
    expect(dialog).toHaveTextContent("0.75h");
    expect(footerButtons(dialog)).toEqual(["Not relevant", "Approve"]);
    await user.type(minutes, "0");
    await user.click(within(dialog).getByRole("button", { name: "Save changes" }));
    expect(onSave).toHaveBeenCalledWith({ ...entry, minutes: 450 });
  });

  it("moves client and billing with a chosen project and keeps them for the unlisted first option", async () => {
    const entry = makeEntry({ project: "Side Gig", client: "Initech", billable: true, source: "ai" });
    const { user, dialog, onSave } = openDialog(entry);
    const select = within(dialog).getByLabelText("Project");
    expect(within(select).getAllByRole("option").map((o) => o.textContent)).toEqual(["Side Gig", "Portal", "Intranet"]);
    await user.selectOptions(select, "Intranet");
    expect(dialog).toHaveTextContent("Globex");
    expect(within(dialog).getByTitle("Click to switch billable/internal")).toHaveTextContent("Internal");
    await user.click(within(dialog).getByRole("button", { name: "Save changes" }));
    expect(onSave).toHaveBeenCalledWith({ ...entry, project: "Intranet", client: "Globex", billable: false });
  });

  it("keeps client and billing when only the unlisted name stays chosen, and discards edits", async () => {
    const entry = makeEntry({ project: "Side Gig", client: "Initech" });
    const { user, dialog } = openDialog(entry);
    await user.click(within(dialog).getByTitle("Click to switch billable/internal"));
    await user.selectOptions(within(dialog).getByLabelText("Project"), "Side Gig");
    expect(dialog).toHaveTextContent("Initech");
    expect(footerButtons(dialog)).toEqual(["Discard", "Save changes"]);
    await user.click(within(dialog).getByRole("button", { name: "Discard" }));
    expect(footerButtons(dialog)).toEqual(["Not relevant", "Approve"]);
  });
});

describe("EntryDetailsDialog evidence", () => {
  it("lays out each evidence form", () => {
    const { dialog } = openDialog(
      makeEntry({
        evidence: ['9:05–10:30 (85m) Safari — "Inbox" 12m, "Docs" 3m', "12:00–12:31 (31m) AWAY", '13:00–13:30 (30m) MEETING — "Sync"', "notes (6m)"],
      }),
    );
    const items = within(dialog).getAllByTestId("evidence-item");
    // Each item starts with its icon tile's letter ("?" for no application; none for the calendar glyph).
    expect(items.map((i) => i.textContent)).toEqual([
      "SSafari9:05–10:3085mInbox12mDocs3m",
      "?Away12:00–12:3131m",
      "Meeting13:00–13:3030m",
      "?Activitynotes (6m)",
    ]);
  });

  it("lets the evidence items enter 40 ms apart, at most 240 ms late", () => {
    const { dialog } = openDialog(makeEntry({ evidence: Array.from({ length: 8 }, (_, i) => `line ${i} (${i + 1}m)`) }));
    const items = within(dialog).getAllByTestId("evidence-item");
    expect(items.map((i) => i.style.animationDelay)).toEqual(["0ms", "40ms", "80ms", "120ms", "160ms", "200ms", "240ms", "240ms"]);
    expect(items.every((i) => i.classList.contains("fade-up"))).toBe(true);
  });

  it("renders evidence markup as text", () => {
    const { dialog } = openDialog(makeEntry({ evidence: ["<img src=x onerror=alert(1)> (3m)"] }));
    expect(dialog.querySelector("img")).toBeNull();
    expect(within(dialog).getByText("<img src=x onerror=alert(1)> (3m)")).toBeInTheDocument();
  });
});

describe("EntryDetailsDialog closing", () => {
  it("closes on Escape and on a press on the backdrop, not on one inside the card", async () => {
    const { user, dialog, onClose } = openDialog(makeEntry());
    await user.click(dialog);
    expect(onClose).not.toHaveBeenCalled();
    await user.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
    await user.click(dialog.parentElement as HTMLElement);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe("creating a project from the dialog", () => {
  it.each([
    ["unassigned work", { project: "Unassigned", client: "ACME" }, "This work isn't matched to a project yet — create one and this entry moves into it.", "ACME", "acme"],
    ["an unlisted project", { project: "Gadget", client: "ACME" }, "“Gadget” isn't one of your projects yet.", "Gadget", "acme, gadget"],
  ])("prefills the editor for %s", async (_, over, notice, name, keywords) => {
    const { user, dialog } = openDialog(makeEntry(over));
    expect(dialog).toHaveTextContent(notice);
    await user.click(within(dialog).getByRole("button", { name: "Create project" }));
    const editor = screen.getByRole("dialog", { name: "New project" });
    expect(within(editor).getByLabelText("Project name")).toHaveValue(name);
    expect(within(editor).getByLabelText(/Keywords/)).toHaveValue(keywords);
    expect(within(editor).getByLabelText(/Minimum billing/)).toHaveValue("30");
  });

  it("lets the editor take Escape, then returns to the dialog", async () => {
    const { user, dialog, onClose } = openDialog(makeEntry({ project: "Gadget" }));
    await user.click(within(dialog).getByRole("button", { name: "Create project" }));
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog", { name: "New project" })).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog", { name: "Entry details" })).toBeInTheDocument();
  });

  it("stores the project and moves the stored entry into it, keeping it approved", async () => {
    const entry = makeEntry({ id: 9, project: "Gadget", client: "ACME", billable: false, status: "approved" });
    const { user, dialog, onSaveProject, onSave, onClose } = openDialog(entry);
    await user.click(within(dialog).getByRole("button", { name: "Create project" }));
    const editor = screen.getByRole("dialog", { name: "New project" });
    await user.clear(within(editor).getByLabelText("Project name"));
    await user.type(within(editor).getByLabelText("Project name"), "Gadget App");
    await user.click(within(editor).getByRole("button", { name: "Create project" }));
    expect(onSaveProject).toHaveBeenCalledWith(expect.objectContaining({ id: null, name: "Gadget App", client: "ACME", billable: true, min_minutes: 30, rate: 0 }));
    expect(onSave).toHaveBeenCalledWith({ ...entry, project: "Gadget App", client: "ACME", billable: true });
    expect(onClose).toHaveBeenCalled();
    expect(screen.queryByRole("dialog", { name: "New project" })).toBeNull();
  });
});
