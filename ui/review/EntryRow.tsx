import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { formatHours, formatMinutes } from "../kit/format";
import { CheckIcon, ChevronRightIcon, CloseIcon, PencilIcon, TrashIcon, UndoIcon } from "../kit/icons";
import type { Entry, Project } from "../store/types";
import { BillableChip, ProjectDot } from "./BillableChip";
import { ConfidenceBar } from "./ConfidenceBar";
import { EntryInlineEditor } from "./EntryInlineEditor";
import { IconButton } from "./IconButton";
import { findProject, isAtMinimumBilling, isSettled, projectColor } from "./entryLook";

export interface EntryRowProps {
  entry: Entry;
  projects: Project[];
  first: boolean;
  onApprove: (entry: Entry) => void;
  onSave: (entry: Entry) => void;
  onDelete: (entry: Entry) => void;
  onDismiss: (entry: Entry) => void;
  onRestore: (entry: Entry) => void;
  onOpen: () => void;
}

const roundButton = "flex h-7 w-7 items-center justify-center rounded-full";
// Edit and delete show when the row is hovered (or the button has focus). Their room
// is kept meanwhile, so the buttons beside them never move under a still pointer.
const hoverButton =
  "flex h-7 w-7 items-center justify-center rounded-full text-ink-3 opacity-0 hover:text-ink group-hover:opacity-100 focus-visible:opacity-100";

/** One entry of the panel's card; turns into the inline editor while editing. */
export function EntryRow({ entry, projects, first, onApprove, onSave, onDelete, onDismiss, onRestore, onOpen }: EntryRowProps) {
  const [editing, setEditing] = useState(false);
  const rowRef = useRef<HTMLDivElement>(null);
  // After an inline edit the keyboard carries on from the row it started on.
  const refocus = useRef(false);
  useEffect(() => {
    if (editing || !refocus.current) return;
    refocus.current = false;
    rowRef.current?.focus();
  }, [editing]);
  const endEdit = () => {
    refocus.current = true;
    setEditing(false);
  };

  if (editing) {
    return (
      <EntryInlineEditor
        entry={entry}
        projects={projects}
        first={first}
        onCancel={endEdit}
        onSave={(edited) => {
          endEdit();
          onSave(edited);
        }}
      />
    );
  }

  const settled = isSettled(entry);
  const minimum = findProject(entry.project, projects)?.min_minutes ?? 0;
  const evidenceCount = entry.evidence.length;
  const undoTip = `${entry.status === "exported" ? "Exported" : "Approved"} — click to undo`;
  const openUnlessButton = (e: MouseEvent<HTMLDivElement>) => {
    if (!(e.target instanceof Element) || !e.target.closest("button")) onOpen();
  };
  const openOnEnter = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key === "Enter" && e.target === e.currentTarget) onOpen();
  };

  return (
    <div
      ref={rowRef}
      data-testid="entry-row"
      tabIndex={0}
      className={`group relative grid cursor-pointer grid-cols-[86px_1fr_auto] gap-3 px-4 py-3 transition-colors hover:bg-white/[0.025] focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-accent ${first ? "" : "border-t border-line"}`}
      onClick={openUnlessButton}
      onKeyDown={openOnEnter}
    >
      {settled && <span aria-hidden="true" className="absolute inset-y-0 left-0 w-[2.5px] bg-billable" />}
      <div>
        <div
          className="figure text-[15px] font-semibold text-ink"
          title={isAtMinimumBilling(entry, projects) ? `Billed at the project's ${minimum}-minute minimum` : undefined}
        >
          {formatMinutes(entry.minutes)}
        </div>
        <div className="figure text-[11px] text-ink-3">{formatHours(entry.minutes)}h</div>
        <ConfidenceBar value={entry.confidence} muted={settled} />
      </div>
      <div className="min-w-0">
        <div className="flex min-w-0 flex-wrap items-center gap-x-2 gap-y-0.5">
          <ProjectDot color={projectColor(entry.project, projects)} />
          <span className="truncate font-bold text-ink">{entry.project}</span>
          {entry.client !== "" && <span className="text-[11.5px] text-ink-3">{entry.client}</span>}
          <BillableChip billable={entry.billable} />
        </div>
        <p className="mt-1 text-[12.5px] leading-snug text-ink-2">{entry.description}</p>
        {evidenceCount > 0 && (
          <div className="mt-1 flex items-center gap-0.5 text-[11px] text-ink-3 opacity-60 transition-opacity group-hover:opacity-100">
            Based on {evidenceCount} {evidenceCount === 1 ? "activity" : "activities"}
            <ChevronRightIcon size={11} />
          </div>
        )}
      </div>
      <div className="flex items-start gap-1">
        {settled ? (
          <IconButton label={undoTip} className={`${roundButton} group/undo bg-billable-soft text-billable`} onClick={() => onRestore(entry)}>
            <span className="group-hover/undo:hidden">
              <CheckIcon size={13} />
            </span>
            <span className="hidden group-hover/undo:inline">
              <UndoIcon size={13} />
            </span>
          </IconButton>
        ) : (
          <>
            <IconButton
              label="Approve entry"
              className={`${roundButton} bg-card-2 text-ink-2 hover:bg-billable-soft hover:text-billable`}
              onClick={() => onApprove(entry)}
            >
              <CheckIcon size={13} />
            </IconButton>
            <IconButton label="Not relevant — dismiss this entry" className={`${roundButton} text-ink-3 hover:text-vermilion`} onClick={() => onDismiss(entry)}>
              <CloseIcon size={13} />
            </IconButton>
          </>
        )}
        <IconButton label="Edit entry" className={hoverButton} onClick={() => setEditing(true)}>
          <PencilIcon size={13} />
        </IconButton>
        {settled && (
          <IconButton label="Delete entry" className={`${hoverButton} hover:text-vermilion`} onClick={() => onDelete(entry)}>
            <TrashIcon size={13} />
          </IconButton>
        )}
      </div>
    </div>
  );
}
