import { formatMinutes } from "../kit/format";
import type { Entry, Project } from "../store/types";
import { BillableChip, ProjectDot } from "./BillableChip";
import { projectColor } from "./entryLook";
import { RunStatus } from "./RunStatus";

export interface DraftStreamProps {
  drafts: Entry[];
  projects: Project[];
  onStop: () => void;
}

/** The drafts a language-model run has written so far; they have no actions yet. */
export function DraftStream({ drafts, projects, onStop }: DraftStreamProps) {
  return (
    <div className="mx-auto w-full max-w-2xl px-5 py-4">
      <RunStatus onStop={onStop}>
        <span className="font-medium text-ink">Writing your entries…</span>
        <span className="figure text-ink-3">{drafts.length} so far</span>
      </RunStatus>
      <div className="overflow-hidden rounded-xl border border-line bg-card">
        {drafts.map((draft, i) => (
          <div key={i} className={`fade-up px-4 py-3 ${i > 0 ? "border-t border-line" : ""}`}>
            <div className="flex items-center gap-2">
              <span className="figure w-[52px] shrink-0 text-[13px] font-semibold text-ink">{formatMinutes(draft.minutes)}</span>
              <ProjectDot color={projectColor(draft.project, projects)} />
              <span className="min-w-0 truncate font-semibold text-ink">{draft.project}</span>
              <BillableChip billable={draft.billable} />
            </div>
            {/* Under the project name: the 52 px minutes column, the dot and two gaps. */}
            <p className="mt-1 pl-[76px] text-[12.5px] text-ink-2">{draft.description}</p>
          </div>
        ))}
        <div data-testid="draft-placeholder" className="border-t border-line px-4 py-3">
          <div className="flex items-center gap-2">
            <div className="shimmer h-3 w-[52px] rounded" />
            <div className="shimmer h-3 w-32 rounded" />
          </div>
          <div className="shimmer mt-2 h-2.5 w-[60%] rounded" />
        </div>
      </div>
    </div>
  );
}
