import type { Backend } from "../shell/backend";
import type { SettingsViewProps } from "../shell/viewProps";
import type { Updates } from "../updates/updateState";

/** What every section gets: the view's properties, the reader of a setting, and the shell seams. */
export interface SectionProps extends SettingsViewProps {
  value: (key: string) => string;
  backend: Backend;
  updates: Updates;
}
