import { useState } from "react";
import type { Project } from "../store/types";
import type { ProjectsViewProps } from "../kit/viewProps";
import { FolderIcon } from "../kit/icons";
import { ListHeader } from "../kit/ListHeader";
import { DRAG_REGION } from "../kit/dragRegion";
import { ProjectEditor } from "./ProjectEditor";
import { ProjectRow } from "./ProjectRow";

/** Which project the editor shows: none (closed), a new one, or a stored one. */
type Editing = { kind: "closed" } | { kind: "new" } | { kind: "edit"; project: Project };

/** The list of projects; opens the editor to create, edit or delete one. */
export function ProjectsView({ projects, onSave, onDelete }: ProjectsViewProps) {
  const [editing, setEditing] = useState<Editing>({ kind: "closed" });
  const close = () => setEditing({ kind: "closed" });

  return (
    <div className="flex h-full flex-col">
      <header {...DRAG_REGION} className="app-header flex h-[54px] shrink-0 items-center justify-center border-b border-line">
        <h1 className="text-[14px] font-semibold">Projects</h1>
      </header>
      <div className="min-h-0 flex-1 overflow-y-scroll">
        <div className="mx-auto max-w-2xl px-6 py-6">
          <ListHeader
            label="All projects"
            count={projects.length}
            newLabel="New project"
            onNew={() => setEditing({ kind: "new" })}
            className="mb-4"
          />
          {projects.length === 0 ? (
            <EmptyProjects />
          ) : (
            <div className="flex flex-col gap-2">
              {projects.map((project, i) => (
                <ProjectRow
                  key={project.id ?? project.name}
                  project={project}
                  index={i}
                  onOpen={() => setEditing({ kind: "edit", project })}
                />
              ))}
            </div>
          )}
        </div>
      </div>
      {editing.kind !== "closed" && (
        <ProjectEditor
          project={editing.kind === "edit" ? editing.project : null}
          onSave={(project) => {
            close(); // at once: the list reloads when the store has it
            return onSave(project);
          }}
          onDelete={(id) => {
            close();
            return onDelete(id);
          }}
          onClose={close}
        />
      )}
    </div>
  );
}

function EmptyProjects() {
  return (
    <div className="fade-up flex flex-col items-center gap-2 rounded-2xl border border-dashed border-line px-8 py-14 text-center">
      <FolderIcon size={28} className="text-ink-3" />
      <h2 className="text-[15px] font-semibold">No projects yet</h2>
      <p className="max-w-sm text-[12.5px] leading-relaxed text-ink-3">
        Projects tell Pelmor who you work for — add one per client engagement, and the AI sorts your captured activity into
        them.
      </p>
    </div>
  );
}
