import { usePlatformText } from "../kit/platformText";
import { Dropdown } from "./Dropdown";
import { LoginItemRow } from "./LoginItemRow";
import { ROUNDING_OPTIONS } from "./options";
import { MONO_INPUT, SettingsCard, SettingsField, SettingsRow, SettingsSection } from "../kit/settingsParts";
import type { SectionProps } from "./sectionProps";
import { SoftwareUpdateRow } from "./SoftwareUpdateRow";
import { Switch } from "./Switch";

export function GeneralSection(props: SectionProps) {
  const { value, onChange, live, status } = props;
  const text = usePlatformText();
  const reminderOn = value("reminder_enabled") === "1";
  return (
    <SettingsSection title="General">
      <SettingsCard>
        {live ? (
          <>
            <LoginItemRow backend={props.backend} />
            <SettingsRow label="Capture activity" hint={text("captureHint")}>
              <Switch label="Capture activity" checked={!status?.paused} onChange={() => void props.onTogglePaused()} />
            </SettingsRow>
            <SoftwareUpdateRow updates={props.updates} />
            <SettingsRow
              label="Daily reminder"
              hint="A nudge at the end of the day, for hours that live in another system. Only on days you actually worked, and only once."
            >
              {reminderOn && (
                <input
                  type="time"
                  aria-label="Reminder time"
                  className={`${MONO_INPUT} w-auto`}
                  value={value("reminder_time")}
                  onChange={(e) => void onChange("reminder_time", e.target.value)}
                />
              )}
              <Switch label="Daily reminder" checked={reminderOn} onChange={(on) => void onChange("reminder_enabled", on ? "1" : "0")} />
            </SettingsRow>
          </>
        ) : (
          <p className="text-[12.5px] text-ink-3">Tracking runs in the desktop app; this browser preview uses sample data.</p>
        )}
        <SettingsField label="Round entries to" hint="Applied when entries are drafted — deterministic, never up to the AI.">
          {(id) => (
            <Dropdown id={id} ariaLabel="Round entries to" value={value("rounding_minutes")} options={ROUNDING_OPTIONS} onChange={(v) => void onChange("rounding_minutes", v)} />
          )}
        </SettingsField>
      </SettingsCard>
    </SettingsSection>
  );
}
