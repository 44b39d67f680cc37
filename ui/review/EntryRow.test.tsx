import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Entry, Project } from "../store/types";
import { EntryRow } from "./EntryRow";
import { makeEntry, makeProject } from "../../tests/ui/support/review/testFixtures";

function renderRow(entry: Entry, projects: Project[] = [makeProject()]) {
  const actions = {
    onApprove: vi.fn(),
    onSave: vi.fn(),
    onDelete: vi.fn(),
    onDismiss: vi.fn(),
    onRestore: vi.fn(),
    onOpen: vi.fn(),
  };
  const view = render(<EntryRow entry={entry} projects={projects} first {...actions} />);
  return { ...actions, ...view, user: userEvent.setup() };
}

describe("EntryRow", () => {
  it("approves or dismisses a suggestion without opening it, and opens on a click elsewhere", async () => {
    const entry = makeEntry();
    const { user, onApprove, onDismiss, onOpen } = renderRow(entry);
    await user.click(screen.getByRole("button", { name: "Approve entry" }));
    await user.click(screen.getByRole("button", { name: "Not relevant — dismiss this entry" }));
    expect(onApprove).toHaveBeenCalledWith(entry);
    expect(onDismiss).toHaveBeenCalledWith(entry);
    expect(onOpen).not.toHaveBeenCalled();
    await user.click(screen.getByText("Checkout work"));
    expect(onOpen).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("button", { name: "Delete entry" })).toBeNull();
  });

  it.each([
    ["approved", "Approved — click to undo"],
    ["exported", "Exported — click to undo"],
  ] as const)("a %s row offers the undo, the delete and no confidence bar", async (status, tip) => {
    const entry = makeEntry({ status });
    const { user, onRestore, onDelete } = renderRow(entry);
    expect(screen.queryByRole("button", { name: "Approve entry" })).toBeNull();
    expect(screen.queryByTestId("confidence-bar")).toBeNull();
    await user.click(screen.getByRole("button", { name: tip }));
    await user.click(screen.getByRole("button", { name: "Delete entry" }));
    expect(onRestore).toHaveBeenCalledWith(entry);
    expect(onDelete).toHaveBeenCalledWith(entry);
  });

  it.each([
    [30, 30, "Billed at the project's 30-minute minimum"],
    [31, 30, null],
    [0, 0, null],
  ])("an entry of %i minutes with a minimum of %i has the tooltip %j", (minutes, min, tip) => {
    renderRow(makeEntry({ minutes }), [makeProject({ min_minutes: min })]);
    const figure = screen.getByText(minutes === 0 ? "0m" : `${minutes}m`);
    if (tip) expect(figure).toHaveAttribute("title", tip);
    else expect(figure).not.toHaveAttribute("title");
  });

  it.each([
    [[], null],
    [["a (5m)"], "Based on 1 activity"],
    [["a (5m)", "b (6m)"], "Based on 2 activities"],
  ])("evidence %j gives the caption %j", (evidence, caption) => {
    renderRow(makeEntry({ evidence }));
    if (caption) expect(screen.getByText(caption)).toBeInTheDocument();
    else expect(screen.queryByText(/Based on/)).toBeNull();
  });

  it("shows the confidence of a suggestion as a percentage", () => {
    renderRow(makeEntry({ confidence: 0.456 }));
    expect(screen.getByTestId("confidence-bar")).toHaveAttribute("title", "Confidence 46%");
  });
});

describe("EntryRow by keyboard", () => {
  it("is reached by Tab and opens on Return, but Return on its buttons does not open it", async () => {
    const entry = makeEntry();
    const { user, onOpen, onApprove } = renderRow(entry);
    await user.tab();
    expect(screen.getByTestId("entry-row")).toHaveFocus();
    await user.keyboard("{Enter}");
    expect(onOpen).toHaveBeenCalledTimes(1);
    await user.tab();
    expect(screen.getByRole("button", { name: "Approve entry" })).toHaveFocus();
    await user.keyboard("{Enter}");
    expect(onApprove).toHaveBeenCalledWith(entry);
    expect(onOpen).toHaveBeenCalledTimes(1);
  });

  it("gives the inline editor the focus, cancels it on Escape and returns to the row", async () => {
    const { user, onSave } = renderRow(makeEntry());
    await user.click(screen.getByRole("button", { name: "Edit entry" }));
    expect(screen.getByLabelText("Project")).toHaveFocus();
    await user.type(screen.getByLabelText("Description"), " more{Escape}");
    expect(screen.queryByLabelText("Description")).toBeNull();
    expect(onSave).not.toHaveBeenCalled();
    expect(screen.getByTestId("entry-row")).toHaveFocus();
  });
});

describe("EntryInlineEditor through the row", () => {
  async function startEditing(entry: Entry, projects?: Project[]) {
    const row = renderRow(entry, projects);
    await row.user.click(screen.getByRole("button", { name: "Edit entry" }));
    return row;
  }

  it.each([
    ["0", 1],
    ["", 1],
    // Any number enters the field and is read by the rule; letters do not enter.
    ["-4", 1],
    ["2.5", 3],
    ["abc", 1],
  ])("typing %j into the minutes saves %i", async (typed, minutes) => {
    const { user, onSave } = await startEditing(makeEntry({ minutes: 60 }));
    const field = screen.getByLabelText("Minutes");
    await user.clear(field);
    if (typed) await user.type(field, typed);
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ minutes }));
    expect(screen.queryByLabelText("Minutes")).toBeNull();
  });

  it("keeps an exported entry exported and saves an emptied description as it is", async () => {
    const entry = makeEntry({ status: "exported", evidence: ["x (5m)"], confidence: 0.4 });
    const { user, onSave } = await startEditing(entry);
    await user.clear(screen.getByLabelText("Description"));
    await user.click(screen.getByLabelText("Billable"));
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(onSave).toHaveBeenCalledWith({ ...entry, description: "", billable: false });
  });

  it("shows an unlisted project as the selected first option and takes client and billing from a chosen project", async () => {
    const projects = [makeProject({ name: "Portal" }), makeProject({ id: 2, name: "Intranet", client: "Globex", billable: false })];
    const { user, onSave } = await startEditing(makeEntry({ project: "Old Gig", client: "Initech" }), projects);
    const select = screen.getByLabelText("Project") as HTMLSelectElement;
    expect(within(select).getAllByRole("option").map((o) => o.textContent)).toEqual(["Old Gig", "Portal", "Intranet"]);
    expect(select.value).toBe("__custom");
    await user.selectOptions(select, "Intranet");
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ project: "Intranet", client: "Globex", billable: false }));
  });

  it("starts the draft again when a reload changes the entry under it", async () => {
    const entry = makeEntry({ minutes: 60 });
    const row = await startEditing(entry);
    await row.user.type(screen.getByLabelText("Description"), " draft");
    const { onApprove, onSave, onDelete, onDismiss, onRestore, onOpen } = row;
    const actions = { onApprove, onSave, onDelete, onDismiss, onRestore, onOpen };
    row.rerender(<EntryRow entry={{ ...entry, minutes: 90 }} projects={[makeProject()]} first {...actions} />);
    expect(screen.getByLabelText("Minutes")).toHaveValue("90");
    expect(screen.getByLabelText("Description")).toHaveValue("Checkout work");
  });

  it("cancels without saving", async () => {
    const { user, onSave } = await startEditing(makeEntry());
    await user.type(screen.getByLabelText("Description"), " more");
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onSave).not.toHaveBeenCalled();
    expect(screen.getByText("Checkout work")).toBeInTheDocument();
  });
});
