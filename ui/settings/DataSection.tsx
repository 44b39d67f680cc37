import { usePlatformText } from "../kit/platformText";
import { SettingsCard, SettingsSection } from "../kit/settingsParts";
import type { SectionProps } from "./sectionProps";

const BUTTON = "rounded-lg border border-line-strong bg-card-2 px-3 py-1.5 text-[12.5px] font-medium text-ink";

export function DataSection({ onSeedDemo, onClearDay }: SectionProps) {
  const text = usePlatformText();
  return (
    <SettingsSection title="Data" hint={text("dataHint")}>
      <SettingsCard>
        <div className="flex gap-2">
          <button type="button" className={`${BUTTON} hover:bg-white/[0.08]`} onClick={() => void onSeedDemo()}>
            Load sample day
          </button>
          <button type="button" className={`${BUTTON} hover:border-vermilion/60 hover:text-vermilion`} onClick={() => void onClearDay()}>
            Clear current day
          </button>
        </div>
      </SettingsCard>
    </SettingsSection>
  );
}
