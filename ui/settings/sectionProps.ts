import type { Backend } from "../store/backend";
import type { SettingsViewProps } from "../kit/viewProps";
import type { Updates } from "../updates/updateState";

/** What every section gets: the view's properties, the reader of a setting, and the shell seams. */
export interface SectionProps extends SettingsViewProps {
  value: (key: string) => string;
  backend: Backend;
  updates: Updates;
}
