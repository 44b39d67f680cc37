import { useEffect, useRef, useState } from "react";
import { CloseIcon } from "../kit/icons";
import { NumberField } from "../kit/NumberField";
import type { Entry, Project } from "../store/types";
import { findProject } from "./entryLook";
import { inlineMinutes, withProject } from "./entryDraft";
import { IconButton } from "./IconButton";

export interface EntryInlineEditorProps {
  entry: Entry;
  projects: Project[];
  first: boolean;
  onCancel: () => void;
  onSave: (entry: Entry) => void;
}

const CUSTOM_OPTION = "__custom";

const fieldClass = "rounded-md border border-line bg-card-2 px-2 py-1 text-[12.5px] text-ink";

/**
 * Quick edit of one entry in place of its row. Saves the whole draft; every field it
 * does not show (status included) stays as it was, and the description is saved as typed.
 */
export function EntryInlineEditor({ entry, projects, first, onCancel, onSave }: EntryInlineEditorProps) {
  const [draft, setDraft] = useState<Entry>(entry);
  const firstField = useRef<HTMLSelectElement>(null);
  useEffect(() => firstField.current?.focus(), []);

  // A reload that changes the entry under the editor starts the draft again from it.
  useEffect(() => {
    setDraft(entry);
  }, [entry.id, entry.status, entry.minutes, entry.description, entry.project, entry.billable]);

  const listed = findProject(draft.project, projects) !== undefined;

  return (
    <div
      data-holds-input
      className={`flex flex-col gap-2 px-4 py-3 ${first ? "" : "border-t border-line"}`}
      onKeyDown={(e) => {
        if (e.key !== "Escape" || e.defaultPrevented) return;
        e.preventDefault();
        onCancel();
      }}
    >
      <div className="flex items-center gap-2">
        <select
          ref={firstField}
          aria-label="Project"
          className={`${fieldClass} min-w-0 flex-1`}
          value={listed ? draft.project : CUSTOM_OPTION}
          onChange={(e) => {
            const project = findProject(e.target.value, projects);
            if (project) setDraft((d) => withProject(d, project));
          }}
        >
          {!listed && <option value={CUSTOM_OPTION}>{draft.project}</option>}
          {projects.map((p) => (
            <option key={p.id ?? p.name} value={p.name}>
              {p.name}
            </option>
          ))}
        </select>
        <NumberField
          aria-label="Minutes"
          min={1}
          step={1}
          className={`${fieldClass} figure w-16`}
          value={draft.minutes}
          read={inlineMinutes}
          onChange={(minutes) => setDraft((d) => ({ ...d, minutes }))}
        />
        <span className="text-[12px] text-ink-3">min</span>
        <label className="flex items-center gap-1 text-[12px] text-ink-2">
          <input type="checkbox" checked={draft.billable} onChange={(e) => setDraft((d) => ({ ...d, billable: e.target.checked }))} />
          Billable
        </label>
        <div className="ml-auto flex items-center gap-1">
          <IconButton label="Cancel" className="rounded-md p-1.5 text-ink-3 hover:text-ink" onClick={onCancel}>
            <CloseIcon />
          </IconButton>
          <button type="button" className="btn-pop btn-glow rounded-md bg-accent px-3 py-1 text-[12px] font-medium text-white" onClick={() => onSave(draft)}>
            Save
          </button>
        </div>
      </div>
      <textarea
        aria-label="Description"
        rows={2}
        className={`${fieldClass} resize-y`}
        value={draft.description}
        onChange={(e) => setDraft((d) => ({ ...d, description: e.target.value }))}
      />
    </div>
  );
}
