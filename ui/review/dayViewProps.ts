// What the root component hands to the day view.
import type { Block } from "../capture/blocks";
import type { Entry, Meeting, Project } from "../store/types";
import type { AnalysisViewState } from "../kit/viewProps";

export interface DayViewProps extends AnalysisViewState {
  /** A run for another day is busy: this day cannot start one meanwhile. */
  otherDayAnalyzing: boolean;
  titlesMissing: boolean;
  date: string;
  /** Today's date key and the current time (epoch seconds) as of the root's last tick. */
  today: string;
  now: number;
  onDateChange: (date: string) => void;
  blocks: Block[];
  entries: Entry[];
  projects: Project[];
  meetings: Meeting[];
  hasApiKey: boolean;
  live: boolean;
  onAnalyze: () => void;
  /** Stops the running analysis before it stores anything. */
  onStopAnalysis: () => void;
  onApprove: (entry: Entry) => Promise<void>;
  onApproveAll: () => Promise<void>;
  onSave: (entry: Entry) => Promise<void>;
  onSaveProject: (project: Project) => Promise<void>;
  onDelete: (entry: Entry) => Promise<void>;
  onDismiss: (entry: Entry) => Promise<void>;
  onRestore: (entry: Entry) => Promise<void>;
  onSeedDemo: () => Promise<void>;
  /** Label of what was copied, e.g. "CSV". */
  onCopied: (label: string) => void;
}
