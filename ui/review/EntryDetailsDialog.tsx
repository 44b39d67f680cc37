import { useRef, useState } from "react";
import { UNASSIGNED } from "../drafts/rules";
import { PROJECT_COLORS } from "../projects/colors";
import { ProjectEditor } from "../projects/ProjectEditor";
import { formatHours, formatMinutes } from "../kit/format";
import { CheckIcon, CloseIcon, PlusIcon, UndoIcon } from "../kit/icons";
import { ModalFrame } from "../kit/ModalFrame";
import { NumberField } from "../kit/NumberField";
import type { Entry, Project } from "../store/types";
import { BillableChip, chipClasses, ProjectDot } from "./BillableChip";
import { chooseProjectName, descriptionRows, dialogMinutes, draftOf, isDraftChanged, savedFromDraft, withProject, type EntryDraft } from "./entryDraft";
import { findProject, percent, projectColor } from "./entryLook";
import { EvidenceItem } from "./EvidenceItem";
import { IconButton } from "./IconButton";
import { newProjectFor } from "./newProject";

export interface EntryDetailsDialogProps {
  /** The entry as it was when the dialog opened. */
  entry: Entry;
  projects: Project[];
  onClose: () => void;
  onApprove: (entry: Entry) => void;
  onDismiss: (entry: Entry) => void;
  onRestore: (entry: Entry) => void;
  onSave: (entry: Entry) => void;
  onSaveProject: (project: Project) => void;
}

const pill = "btn-pop flex items-center gap-1.5 rounded-full px-3.5 py-1.5 text-[12.5px] font-medium";
const primaryPill = `${pill} btn-glow bg-accent text-white`;
const secondaryPill = `${pill} border border-line-strong bg-card-2 text-ink`;

/**
 * One entry in full with its evidence. A suggestion can be edited, approved or dismissed
 * here; a settled entry offers the undo of its approval. Every action closes the dialog.
 */
export function EntryDetailsDialog(props: EntryDetailsDialogProps) {
  const { entry, projects, onClose } = props;
  const [draft, setDraft] = useState<EntryDraft>(() => draftOf(entry));
  const [creating, setCreating] = useState<Project | null>(null);
  const closeRef = useRef<HTMLButtonElement>(null);

  const editable = entry.status === "suggested";
  const dismissed = entry.status === "dismissed";
  const unlisted = findProject(entry.project, projects) === undefined;
  const source = entry.source === "ai" ? "AI" : "rules";

  const then = (action: () => void) => () => {
    action();
    onClose();
  };

  const saveNewProject = (project: Project) => {
    props.onSaveProject(project);
    props.onSave(withProject(entry, project));
    setCreating(null);
    onClose();
  };

  return (
    <>
      <ModalFrame label="Entry details" widthClass="max-w-lg" cardClass="max-h-[80vh]" onClose={onClose} initialFocus={closeRef}>
        <header className="flex items-start gap-3 border-b border-line px-5 py-4">
          <div className="min-w-0 flex-1">
            <div className="flex flex-wrap items-center gap-2">
              <ProjectDot color={projectColor(draft.project, projects)} size={10} />
              {editable ? <ProjectSelect draft={draft} projects={projects} onChange={setDraft} /> : <span className="font-semibold text-ink">{entry.project}</span>}
              {draft.client !== "" && <span className="text-[11.5px] text-ink-3">{draft.client}</span>}
              {editable ? (
                <button
                  type="button"
                  title="Click to switch billable/internal"
                  className={`btn-pop ${chipClasses(draft.billable)}`}
                  onClick={() => setDraft((d) => ({ ...d, billable: !d.billable }))}
                >
                  {draft.billable ? "Billable" : "Internal"}
                </button>
              ) : (
                <BillableChip billable={draft.billable} />
              )}
            </div>
            <div className="mt-2 flex items-center gap-2">
              {editable ? (
                <NumberField
                  aria-label="Minutes"
                  min={1}
                  className="figure w-20 rounded-md border border-line bg-card-2 px-2 py-1 text-[13px] text-ink"
                  value={draft.minutes}
                  read={dialogMinutes}
                  onChange={(minutes) => setDraft((d) => ({ ...d, minutes }))}
                />
              ) : (
                <span className="figure text-[15px] font-semibold text-ink">{formatMinutes(entry.minutes)}</span>
              )}
              <span className="figure text-[11.5px] text-ink-3">
                {formatHours(draft.minutes)}h · {source} · {percent(entry.confidence)}% confident
              </span>
            </div>
          </div>
          <IconButton label="Close" className="rounded-md p-1.5 text-ink-3 hover:text-ink" onClick={onClose} buttonRef={closeRef}>
            <CloseIcon />
          </IconButton>
        </header>

        <div className="min-h-0 flex-1 overflow-y-scroll px-5 py-4">
          {unlisted && !dismissed && (
            <div className="mb-4 flex items-center gap-3 rounded-lg border border-line bg-card-2 px-3 py-2.5">
              <p className="flex-1 text-[12px] text-ink-2">
                {entry.project === UNASSIGNED
                  ? "This work isn't matched to a project yet — create one and this entry moves into it."
                  : `“${entry.project}” isn't one of your projects yet.`}
              </p>
              <button type="button" className={secondaryPill} onClick={() => setCreating(newProjectFor(entry, PROJECT_COLORS))}>
                <PlusIcon size={13} />
                Create project
              </button>
            </div>
          )}
          {editable ? (
            <textarea
              aria-label="Entry description"
              rows={descriptionRows(draft.description)}
              className="w-full resize-y rounded-md border border-line bg-card-2 px-2.5 py-2 text-[13px] text-ink"
              value={draft.description}
              onChange={(e) => setDraft((d) => ({ ...d, description: e.target.value }))}
            />
          ) : (
            <p className="text-[13px] leading-relaxed text-ink">{entry.description}</p>
          )}
          {entry.evidence.length > 0 && (
            <section className="mt-5">
              <h3 className="ledger-label">Based on</h3>
              <ul className="mt-1 divide-y divide-line">
                {entry.evidence.map((line, i) => (
                  <EvidenceItem key={i} line={line} index={i} />
                ))}
              </ul>
            </section>
          )}
        </div>

        {!dismissed && (
          <footer className="flex justify-end gap-2 border-t border-line px-5 py-3">
            {!editable ? (
              <button type="button" className={secondaryPill} onClick={then(() => props.onRestore(entry))}>
                <UndoIcon size={13} />
                Undo approval
              </button>
            ) : isDraftChanged(entry, draft) ? (
              <>
                <button type="button" className={secondaryPill} onClick={() => setDraft(draftOf(entry))}>
                  Discard
                </button>
                <button type="button" className={primaryPill} onClick={then(() => props.onSave(savedFromDraft(entry, draft)))}>
                  <CheckIcon size={13} />
                  Save changes
                </button>
              </>
            ) : (
              <>
                <button type="button" className={secondaryPill} onClick={then(() => props.onDismiss(entry))}>
                  <CloseIcon size={13} />
                  Not relevant
                </button>
                <button type="button" className={primaryPill} onClick={then(() => props.onApprove(entry))}>
                  <CheckIcon size={13} />
                  Approve
                </button>
              </>
            )}
          </footer>
        )}
      </ModalFrame>
      {creating && (
        <ProjectEditor project={creating} onSave={saveNewProject} onDelete={() => {}} onClose={() => setCreating(null)} />
      )}
    </>
  );
}

function ProjectSelect({ draft, projects, onChange }: { draft: EntryDraft; projects: Project[]; onChange: (draft: EntryDraft) => void }) {
  const listed = findProject(draft.project, projects) !== undefined;
  return (
    <select
      aria-label="Project"
      className="min-w-0 max-w-[14rem] rounded-md border border-line bg-card-2 px-2 py-1 text-[13px] font-semibold text-ink"
      value={draft.project}
      onChange={(e) => onChange(chooseProjectName(draft, e.target.value, projects))}
    >
      {!listed && <option value={draft.project}>{draft.project}</option>}
      {projects.map((p) => (
        <option key={p.id ?? p.name} value={p.name}>
          {p.name}
        </option>
      ))}
    </select>
  );
}
