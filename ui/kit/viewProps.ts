// What the root component hands to each view and to the navigation rail.
import type { Entry, Project, SettingsMap, TrackingStatus } from "../store/types";

export type ViewId = "day" | "projects" | "invoices" | "settings";

export type ToastTone = "info" | "warn" | "error";

export interface ToastMessage {
  text: string;
  tone: ToastTone;
}

export type Notify = (text: string, tone?: ToastTone) => void;

/** The analysis state the day view and its entries panel show. */
export interface AnalysisViewState {
  analyzing: boolean;
  /** Latest partial drafts of a language-model run; null outside a run. */
  streamDrafts: Entry[] | null;
  /** Count of successful runs since start; grows by one after each stored run. */
  analyzeGen: number;
}

export interface ProjectsViewProps {
  projects: Project[];
  onSave: (project: Project) => Promise<void>;
  onDelete: (id: number) => Promise<void>;
}

export interface InvoicesViewProps {
  projects: Project[];
  settings: SettingsMap;
  /** Reads the settings back after the core changed them itself (a create advances the next number); never rejects. */
  onSettingsStored: () => Promise<void>;
  notify: Notify;
}

export interface SettingsViewProps {
  settings: SettingsMap;
  status: TrackingStatus | null;
  live: boolean;
  onChange: (key: string, value: string) => Promise<void>;
  onRefreshSettings: () => Promise<void>;
  onTogglePaused: () => Promise<void>;
  onSeedDemo: () => Promise<void>;
  onClearDay: () => Promise<void>;
}

export interface SidebarProps {
  view: ViewId;
  onNavigate: (view: ViewId) => void;
  status: TrackingStatus | null;
  live: boolean;
  onTogglePaused: () => Promise<void>;
}

