import type { Project } from "../store/types";
import { clientLabel, lacksKeywords, minimumLabel, rateLabel, rowDelayMs } from "./projectSummary";

interface ProjectRowProps {
  project: Project;
  index: number;
  onOpen: () => void;
}

/** One project in the list; pressing it opens the editor. */
export function ProjectRow({ project, index, onOpen }: ProjectRowProps) {
  const minimum = minimumLabel(project);
  return (
    <button
      type="button"
      onClick={onOpen}
      className="fade-up flex w-full items-center gap-3 rounded-xl border border-line bg-card px-4 py-3 text-left hover:bg-card-2"
      style={{ animationDelay: `${rowDelayMs(index)}ms` }}
    >
      <span className="size-2.5 shrink-0 rounded-full" style={{ background: project.color }} aria-hidden="true" />
      <span className="min-w-0 flex-1">
        <span className="block truncate font-bold">{project.name}</span>
        <span className="block truncate text-[12px] text-ink-3">
          {clientLabel(project)}
          {lacksKeywords(project) && <span className="text-vermilion"> · no keywords yet</span>}
        </span>
      </span>
      {minimum && (
        <span className="figure text-[12px] text-ink-3" title="Minimum billing per entry">
          {minimum}
        </span>
      )}
      <span className="figure text-[12px] text-ink-2">{rateLabel(project)}</span>
      {project.billable ? (
        <span className="rounded-full bg-billable-soft px-2 py-0.5 text-[11px] font-medium text-billable">Billable</span>
      ) : (
        <span className="rounded-full bg-card-2 px-2 py-0.5 text-[11px] font-medium text-ink-3">Internal</span>
      )}
    </button>
  );
}
