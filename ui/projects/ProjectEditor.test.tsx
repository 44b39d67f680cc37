import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Project } from "../store/types";
import { ProjectEditor } from "./ProjectEditor";

const stored: Project = {
  id: 7,
  name: "ACME Portal",
  client: "ACME AS",
  color: "#f58ab8",
  keywords: "acme",
  billable: true,
  min_minutes: 30,
  rate: 1200,
};

function open(project: Project | null, handlers: Partial<{ onSave: () => Promise<void>; onDelete: () => Promise<void> }> = {}) {
  const onSave = vi.fn(handlers.onSave ?? (async () => {}));
  const onDelete = vi.fn(handlers.onDelete ?? (async () => {}));
  const onClose = vi.fn();
  render(<ProjectEditor project={project} onSave={onSave} onDelete={onDelete} onClose={onClose} />);
  return { onSave, onDelete, onClose, user: userEvent.setup() };
}

const field = (label: string) => screen.getByLabelText(label);

describe("ProjectEditor save button", () => {
  it("in create mode is enabled once the trimmed name is not blank, and saves trimmed texts", async () => {
    const { user, onSave } = open(null);
    const create = screen.getByRole("button", { name: "Create project" });
    expect(screen.getByRole("heading")).toHaveTextContent("New project");
    expect(field("Project name")).toHaveFocus();
    expect(create).toBeDisabled();
    await user.type(field("Project name"), "   ");
    expect(create).toBeDisabled();
    await user.type(field("Project name"), " Beta ");
    await user.type(field("Client (groups invoicing)"), "  Beta AS ");
    await user.type(field("Keywords"), " beta-repo , jira ");
    await user.click(create);
    expect(onSave).toHaveBeenCalledExactlyOnceWith({
      id: null,
      name: "Beta",
      client: "Beta AS",
      color: "#8b96ff",
      keywords: " beta-repo , jira ",
      billable: true,
      min_minutes: 30,
      rate: 0,
    });
  });

  it("in edit mode is enabled only while a field differs from the opened project", async () => {
    const { user } = open(stored);
    const save = screen.getByRole("button", { name: "Save changes" });
    expect(screen.getByRole("heading")).toHaveTextContent("Edit project");
    expect(save).toBeDisabled();
    await user.click(screen.getByRole("radio", { name: "Color #30d158" }));
    expect(save).toBeEnabled();
    await user.click(screen.getByRole("radio", { name: "Color #f58ab8" }));
    expect(save).toBeDisabled();
    await user.type(field("Client (groups invoicing)"), "X");
    expect(save).toBeEnabled();
    await user.type(field("Client (groups invoicing)"), "{Backspace}");
    expect(save).toBeDisabled();
  });

  it("turns typed numbers into values: -5 as rate gives 0, 12.6 as minimum gives 13", async () => {
    const { user, onSave } = open(stored);
    fireEvent.change(field("Hourly rate"), { target: { value: "-5" } });
    fireEvent.change(field("Minimum billing (minutes)"), { target: { value: "12.6" } });
    await user.click(screen.getByRole("button", { name: "Save changes" }));
    expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ rate: 0, min_minutes: 13 }));
  });

  it("takes a point in the rate and in the minimum, which is then rounded to whole minutes and shown so", async () => {
    const { user, onSave } = open(stored);
    await user.clear(field("Hourly rate"));
    await user.type(field("Hourly rate"), "95.5");
    await user.clear(field("Minimum billing (minutes)"));
    await user.type(field("Minimum billing (minutes)"), "12.6");
    expect(field("Hourly rate")).toHaveDisplayValue("95.5");
    expect(field("Minimum billing (minutes)")).toHaveDisplayValue("12.6");
    // Once the edit ends the field shows the whole minutes it stands for.
    await user.click(field("Hourly rate"));
    expect(field("Minimum billing (minutes)")).toHaveDisplayValue("13");
    await user.click(screen.getByRole("button", { name: "Save changes" }));
    expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ rate: 95.5, min_minutes: 13 }));
  });

  it("hides rate and minimum for an internal project but saves their values", async () => {
    const { user, onSave } = open(stored);
    await user.click(screen.getByRole("button", { name: "Internal" }));
    expect(screen.queryByLabelText("Hourly rate")).toBeNull();
    expect(screen.queryByLabelText("Minimum billing (minutes)")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Save changes" }));
    expect(onSave).toHaveBeenCalledWith({ ...stored, billable: false });
  });

  it.each([
    ["a blank new project", null, "Project name", " ", 0],
    ["an unchanged project", stored, "Client (groups invoicing)", "", 0],
    ["a named new project", null, "Project name", "Beta", 1],
    ["a changed project", stored, "Hourly rate", "5", 1],
  ])("saves on Return in a field only when saving is allowed: %s", async (_case, project, label, typed, saves) => {
    const { user, onSave } = open(project);
    await user.type(field(label), `${typed}{Enter}`);
    expect(onSave).toHaveBeenCalledTimes(saves);
  });

  it("leaves no unhandled rejection when the save fails", async () => {
    // A plain function, not a spy: a spy handles the rejections it records itself.
    let saves = 0;
    const failingSave = () => {
      saves++;
      return Promise.reject("UNIQUE constraint failed: projects.name");
    };
    render(<ProjectEditor project={stored} onSave={failingSave} onDelete={() => {}} onClose={() => {}} />);
    const user = userEvent.setup();
    await user.type(field("Project name"), "!");
    await user.click(screen.getByRole("button", { name: "Save changes" }));
    expect(saves).toBe(1);
    // A rejection nobody handles would fail this test run.
    await new Promise((r) => setTimeout(r, 0));
  });
});

describe("ProjectEditor delete and close", () => {
  it("offers delete only in edit mode", () => {
    open(null);
    expect(screen.queryByRole("button", { name: /Delete project/ })).toBeNull();
  });

  it("arms on the first click, deletes on the second, and disarms when it loses focus", async () => {
    const { user, onDelete } = open(stored);
    const remove = screen.getByRole("button", { name: "Delete project" });
    await user.click(remove);
    expect(remove).toHaveTextContent("Delete project? Entries keep their history.");
    expect(onDelete).not.toHaveBeenCalled();
    fireEvent.blur(remove);
    expect(remove).toHaveTextContent(/^Delete project$/);
    await user.click(remove);
    await user.click(remove);
    expect(onDelete).toHaveBeenCalledExactlyOnceWith(7);
  });

  it("closes on Escape unless another handler took the key, and on Cancel", async () => {
    const { user, onClose } = open(stored);
    const taken = new KeyboardEvent("keydown", { key: "Escape", cancelable: true });
    taken.preventDefault();
    window.dispatchEvent(taken);
    expect(onClose).not.toHaveBeenCalled();
    await user.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
