import { usePlatformText } from "../kit/platformText";
import { SettingsCard, SettingsField, SettingsSection, TEXT_INPUT } from "../kit/settingsParts";
import type { SectionProps } from "./sectionProps";

export function PrivacySection({ value, onChange }: SectionProps) {
  const text = usePlatformText();
  return (
    <SettingsSection title="Privacy" hint={text("privacyHint")}>
      <SettingsCard>
        <SettingsField label="Personal time" hint={text("personalTimeHint")}>
          {(id) => <input id={id} type="text" className={TEXT_INPUT} value={value("personal_keywords")} onChange={(e) => void onChange("personal_keywords", e.target.value)} />}
        </SettingsField>
        <SettingsField label="Never capture these apps" hint="Nothing from these apps is ever written to the database. Comma-separated app names.">
          {(id) => <input id={id} type="text" className={TEXT_INPUT} value={value("excluded_apps")} onChange={(e) => void onChange("excluded_apps", e.target.value)} />}
        </SettingsField>
      </SettingsCard>
    </SettingsSection>
  );
}
