import { useRef, useState, type KeyboardEvent } from "react";
import type { Project } from "../store/types";
import { CheckIcon, TrashIcon } from "../kit/icons";
import { useModalLayer } from "../kit/ModalFrame";
import { DRAG_REGION } from "../kit/dragRegion";
import { WindowLayer } from "../kit/WindowLayer";
import { BillingSwitch, ColorPicker, Field, INPUT_CLASS, NumberInput } from "./ProjectFields";
import { canSave, forSave, isStored, newProject, parseMinimum, parseRate } from "./projectDraft";

export interface ProjectEditorProps {
  /** The project to edit; a prefilled or absent one creates a new project. */
  project?: Project | null;
  onSave: (project: Project) => void | Promise<void>;
  onDelete: (id: number) => void | Promise<void>;
  onClose: () => void;
}

/** Runs a handler whose failure the editor does not show (the list simply stays as it was). */
function quietly(result: void | Promise<void>): void {
  if (result instanceof Promise) result.catch(() => {});
}

/** The full-window form that creates, edits and deletes one project. */
export function ProjectEditor(props: ProjectEditorProps) {
  return (
    <WindowLayer>
      <EditorLayer {...props} />
    </WindowLayer>
  );
}

function EditorLayer({ project, onSave, onDelete, onClose }: ProjectEditorProps) {
  const editing = isStored(project);
  const [draft, setDraft] = useState<Project>(() => ({ ...newProject(), ...project }));
  const [armed, setArmed] = useState(false);
  const set = <K extends keyof Project>(field: K, value: Project[K]) => setDraft((d) => ({ ...d, [field]: value }));

  const region = useRef<HTMLDivElement>(null);
  useModalLayer(region, onClose);

  const savable = canSave(draft, project);
  const save = () => quietly(onSave(forSave(draft)));
  // Return in a one-line field saves, as the header's button would.
  const saveOnEnter = (e: KeyboardEvent<HTMLElement>) => {
    if (e.key !== "Enter" || !(e.target instanceof HTMLInputElement) || !savable) return;
    e.preventDefault();
    save();
  };

  const deleteProject = () => {
    if (!isStored(project)) return;
    if (!armed) setArmed(true);
    else quietly(onDelete(project.id));
  };

  return (
    <div
      ref={region}
      tabIndex={-1}
      className="fade-up fixed inset-0 z-50 flex flex-col bg-paper outline-none"
      role="dialog"
      aria-modal="true"
      aria-label={editing ? "Edit project" : "New project"}>
      <header {...DRAG_REGION} className="app-header relative flex h-[54px] shrink-0 items-center border-b border-line px-4">
        <button type="button" className="btn-pop rounded-md px-2 py-1 text-ink-2 hover:text-ink" onClick={onClose}>
          Cancel
        </button>
        <h1 className="pointer-events-none absolute inset-x-0 text-center text-[14px] font-semibold">
          {editing ? "Edit project" : "New project"}
        </h1>
        <button
          type="button"
          disabled={!savable}
          onClick={save}
          className="btn-pop btn-glow relative ml-auto flex items-center gap-1.5 rounded-full bg-accent px-3.5 py-1.5 text-[13px] font-medium text-white disabled:pointer-events-none disabled:opacity-40"
        >
          <CheckIcon size={13} />
          {editing ? "Save changes" : "Create project"}
        </button>
      </header>

      <div className="min-h-0 flex-1 overflow-y-scroll" onKeyDown={saveOnEnter}>
        <div className="mx-auto flex max-w-lg flex-col gap-5 px-6 py-8">
          <Field label="Project name" htmlFor="project-name">
            <input
              id="project-name"
              className={INPUT_CLASS}
              placeholder="ACME Portal"
              value={draft.name}
              autoFocus={!editing}
              onChange={(e) => set("name", e.target.value)}
            />
          </Field>
          <Field label="Client" note="(groups invoicing)" htmlFor="project-client">
            <input
              id="project-client"
              className={INPUT_CLASS}
              placeholder="ACME AS"
              value={draft.client}
              onChange={(e) => set("client", e.target.value)}
            />
          </Field>
          <Field label="Color">
            <ColorPicker value={draft.color} onChange={(c) => set("color", c)} />
          </Field>
          <Field label="Billing">
            <BillingSwitch billable={draft.billable} onChange={(b) => set("billable", b)} />
          </Field>
          {draft.billable && (
            <>
              <Field label="Hourly rate" htmlFor="project-rate" help="0 uses the default rate from Settings → Invoicing.">
                <NumberInput id="project-rate" step={50} value={draft.rate} read={parseRate} onChange={(v) => set("rate", v)} />
              </Field>
              <Field
                label="Minimum billing"
                note="(minutes)"
                htmlFor="project-minimum"
                help="Every entry is billed at least this — quick calls and emails included."
              >
                <NumberInput
                  id="project-minimum"
                  step={5}
                  value={draft.min_minutes}
                  read={parseMinimum}
                  onChange={(v) => set("min_minutes", v)}
                />
              </Field>
            </>
          )}
          <Field
            label="Keywords"
            htmlFor="project-keywords"
            help="Comma-separated. Keywords teach Pelmor which windows belong to this project — repo names, domains, tool names, people. The AI and the rules fallback both match on them."
          >
            <textarea
              id="project-keywords"
              rows={2}
              className={`${INPUT_CLASS} resize-y font-mono text-[12.5px]`}
              placeholder="acme-portal, jira, figma, acme.no"
              value={draft.keywords}
              onChange={(e) => set("keywords", e.target.value)}
            />
          </Field>
          {editing && (
            <button
              type="button"
              onClick={deleteProject}
              onBlur={() => setArmed(false)}
              className={`btn-pop mt-3 flex w-full items-center justify-center gap-2 rounded-lg border border-line py-2.5 text-[13px] font-medium ${
                armed ? "border-vermilion/40 text-vermilion" : "text-ink-2 hover:text-ink"
              }`}
            >
              <TrashIcon size={14} />
              {armed ? "Delete project? Entries keep their history." : "Delete project"}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
