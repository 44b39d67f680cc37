import { useState } from "react";
import type { Block } from "../capture/blocks";
import { formatHours, formatMinutes } from "../kit/format";
import { CheckIcon, CopyIcon } from "../kit/icons";
import type { Entry, Project } from "../store/types";
import { AnalyzingSkeleton } from "./AnalyzingSkeleton";
import { billableMinutes, shownEntries, totalMinutes } from "./dayFigures";
import { DismissedSection } from "./DismissedSection";
import { DraftStream } from "./DraftStream";
import { EntryDetailsDialog } from "./EntryDetailsDialog";
import { EntryRow } from "./EntryRow";
import { PillButton } from "./PillButton";
import { WaitingState } from "./WaitingState";

export interface EntryActions {
  onApprove: (entry: Entry) => void;
  onDismiss: (entry: Entry) => void;
  onRestore: (entry: Entry) => void;
  onDelete: (entry: Entry) => void;
  onSave: (entry: Entry) => void;
}

export interface EntriesPanelProps extends EntryActions {
  entries: Entry[];
  projects: Project[];
  blocks: Block[];
  hasApiKey: boolean;
  analyzing: boolean;
  streamDrafts: Entry[] | null;
  analyzeGen: number;
  onApproveAll: () => void;
  onSaveProject: (project: Project) => void;
  onExport: () => void;
  /** Stops the running analysis. */
  onStopAnalysis: () => void;
}

const ROW_DELAY_MS = 70;
const ROW_DELAY_MAX_MS = 420;

/** The day's entries: the run while it runs, a waiting state, or the list to review. */
export function EntriesPanel(props: EntriesPanelProps) {
  const { entries, projects, analyzing, streamDrafts } = props;
  // Held here so that it survives the list giving way to a run and coming back.
  const [dismissedOpen, setDismissedOpen] = useState(false);
  if (analyzing) {
    return streamDrafts && streamDrafts.length > 0 ? (
      <DraftStream drafts={streamDrafts} projects={projects} onStop={props.onStopAnalysis} />
    ) : (
      <AnalyzingSkeleton onStop={props.onStopAnalysis} />
    );
  }
  if (entries.length === 0) return <WaitingState blocks={props.blocks} hasApiKey={props.hasApiKey} />;
  return <EntryList {...props} dismissedOpen={dismissedOpen} onToggleDismissed={() => setDismissedOpen((o) => !o)} />;
}

interface EntryListProps extends EntriesPanelProps {
  dismissedOpen: boolean;
  onToggleDismissed: () => void;
}

function EntryList(props: EntryListProps) {
  const { entries, projects, analyzeGen, onApproveAll, onExport, onSaveProject, dismissedOpen, onToggleDismissed } = props;
  const { onApprove, onDismiss, onRestore, onDelete, onSave } = props;
  const actions: EntryActions = { onApprove, onDismiss, onRestore, onDelete, onSave };
  // The dialog works on the entry as it was when opened; reloads do not reach it.
  const [openEntry, setOpenEntry] = useState<Entry | null>(null);

  const shown = shownEntries(entries);
  const dismissed = entries.filter((e) => e.status === "dismissed");
  const hasSuggestions = shown.some((e) => e.status === "suggested");
  const total = totalMinutes(shown);

  return (
    <div className="mx-auto w-full max-w-2xl px-5 pb-6">
      <div className="glass sticky top-0 z-10 flex items-center gap-2 py-3">
        <span className="ledger-label">Time entries</span>
        <span className="figure text-[11px] text-ink-3">{shown.length}</span>
        <div className="ml-auto flex items-center gap-2">
          {hasSuggestions && (
            <PillButton icon={<CheckIcon size={13} />} label="Approve all" tone="billable" onClick={onApproveAll} />
          )}
          <PillButton icon={<CopyIcon size={13} />} label="Export" onClick={onExport} />
        </div>
      </div>
      <div key={analyzeGen} data-testid="entries-card" className="overflow-hidden rounded-xl border border-line bg-card">
        {shown.map((entry, i) => (
          <div key={entry.id ?? `at-${i}`} className="fade-up" style={{ animationDelay: `${Math.min(i * ROW_DELAY_MS, ROW_DELAY_MAX_MS)}ms` }}>
            <EntryRow entry={entry} projects={projects} first={i === 0} {...actions} onOpen={() => setOpenEntry(entry)} />
          </div>
        ))}
        <div className={`flex items-baseline gap-2 px-4 py-3 ${shown.length > 0 ? "border-t border-line" : ""}`}>
          <span className="ledger-label">Total</span>
          <span className="figure text-[14px] font-semibold text-ink">{formatMinutes(total)}</span>
          <span className="figure text-[11px] text-ink-3">{formatHours(total)}h</span>
          <span className="figure ml-auto text-[12px] font-medium text-billable">{formatHours(billableMinutes(shown))}h billable</span>
        </div>
      </div>
      {dismissed.length > 0 && (
        <DismissedSection
          entries={dismissed}
          open={dismissedOpen}
          onToggle={onToggleDismissed}
          onRestore={actions.onRestore}
          onDelete={actions.onDelete}
        />
      )}
      <p className="mt-5 text-center text-[12px] text-ink-3">
        Approve entries you agree with, edit the ones you don't, then export and paste into your time-tracking system.
      </p>
      {openEntry && (
        <EntryDetailsDialog
          entry={openEntry}
          projects={projects}
          onClose={() => setOpenEntry(null)}
          onApprove={actions.onApprove}
          onDismiss={actions.onDismiss}
          onRestore={actions.onRestore}
          onSave={actions.onSave}
          onSaveProject={onSaveProject}
        />
      )}
    </div>
  );
}
