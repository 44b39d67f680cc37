import { ScreenPermissionPrompt } from "../capture/PermissionPrompt";
import { Dropdown } from "./Dropdown";
import { IDLE_OPTIONS } from "./options";
import { SettingsCard, SettingsField, SettingsSection } from "../kit/settingsParts";
import type { SectionProps } from "./sectionProps";

/** Whether the macOS Screen Recording prompt applies: only a Mac without title access. */
export const titlesNeedPermission = (props: Pick<SectionProps, "live" | "status">): boolean =>
  props.live && !!props.status && !props.status.titles_ok && props.status.platform === "macos";

export function TrackingSection(props: SectionProps) {
  const { value, onChange } = props;
  return (
    <SettingsSection
      title="Tracking"
      hint="Pelmor samples the front-most app and window title every 5 seconds. Time away from the keyboard is marked as Away — never billed."
    >
      <SettingsCard>
        <SettingsField label="Consider me away after">
          {(id) => (
            <Dropdown id={id} ariaLabel="Consider me away after" value={value("idle_threshold_secs")} options={IDLE_OPTIONS} onChange={(v) => void onChange("idle_threshold_secs", v)} />
          )}
        </SettingsField>
      </SettingsCard>
      {titlesNeedPermission(props) && <ScreenPermissionPrompt inline />}
    </SettingsSection>
  );
}
