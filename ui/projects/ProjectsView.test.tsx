import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Project } from "../store/types";
import { ProjectsView } from "./ProjectsView";

const projects: Project[] = [
  { id: 1, name: "ACME Portal", client: "ACME AS", color: "#8b96ff", keywords: "acme", billable: true, min_minutes: 30, rate: 1200 },
  { id: 2, name: "Internal", client: "", color: "#8fce9f", keywords: " ", billable: false, min_minutes: 0, rate: 0 },
];

function view(list: Project[], onSave = vi.fn(async () => {}), onDelete = vi.fn(async () => {})) {
  render(<ProjectsView projects={list} onSave={onSave} onDelete={onDelete} />);
  return { onSave, onDelete, user: userEvent.setup() };
}

describe("ProjectsView", () => {
  it("shows the empty state without projects", () => {
    view([]);
    expect(screen.getByRole("heading", { name: "No projects yet" })).toBeInTheDocument();
    expect(
      screen.getByText(
        "Projects tell Pelmor who you work for — add one per client engagement, and the AI sorts your captured activity into them.",
      ),
    ).toBeInTheDocument();
  });

  it("lists each project with its client, minimum, rate and billing badge", () => {
    view(projects);
    const [acme, internal] = screen.getAllByRole("button", { name: /ACME Portal|Internal/ }).filter((b) => b.textContent !== "New project");
    expect(acme.textContent).toBe("ACME PortalACME AS\u2265 30m1\u00a0200 kr/hBillable");
    expect(within(acme).getByTitle("Minimum billing per entry")).toBeInTheDocument();
    expect(internal.textContent).toBe("InternalNo client · no keywords yetdefault rateInternal");
  });

  it("shows names and clients as text, never as markup", () => {
    const name = '<img src="x" onerror="alert(1)">';
    view([{ ...projects[0]!, name, client: "<b>ACME</b>" }]);
    expect(screen.getByText(name)).toBeInTheDocument();
    expect(screen.getByText("<b>ACME</b>")).toBeInTheDocument();
    expect(document.querySelector("img, b, [onerror]")).toBeNull();
  });

  it("saves through the view and closes the editor at once", async () => {
    let finish!: () => void;
    const onSave = vi.fn(() => new Promise<void>((r) => (finish = r)));
    const { user } = view(projects, onSave);
    await user.click(screen.getByRole("button", { name: "New project" }));
    await user.type(screen.getByLabelText("Project name"), "Gamma");
    await user.click(screen.getByRole("button", { name: "Create project" }));
    expect(onSave).toHaveBeenCalledWith(expect.objectContaining({ name: "Gamma", id: null }));
    expect(screen.queryByRole("dialog")).toBeNull();
    finish();
  });

  it("deletes the opened project and closes; a failed delete leaves no unhandled rejection", async () => {
    // A plain function, not a spy: a spy handles the rejections it records itself.
    const deleted: number[] = [];
    const onDelete = (id: number) => {
      deleted.push(id);
      return Promise.reject("database is locked");
    };
    render(<ProjectsView projects={projects} onSave={async () => {}} onDelete={onDelete} />);
    const user = userEvent.setup();
    await user.click(screen.getByText("ACME Portal"));
    expect(screen.getByRole("dialog", { name: "Edit project" })).toBeInTheDocument();
    const remove = screen.getByRole("button", { name: "Delete project" });
    await user.click(remove);
    await user.click(remove);
    expect(deleted).toEqual([1]);
    expect(screen.queryByRole("dialog")).toBeNull();
    await new Promise((r) => setTimeout(r, 0));
  });
});
