import { useEffect, useState, type ComponentType } from "react";
import { backend as defaultBackend } from "../kit/ipcBackend";
import type { Backend } from "../store/backend";
import { DRAG_REGION } from "../kit/dragRegion";
import type { SettingsViewProps } from "../kit/viewProps";
import { noteSection, openingSection, sectionShown } from "../kit/windowPlace";
import { settingValue } from "../store/settings";
import type { Updates } from "../updates/updateState";
import { updates as pageUpdates } from "../updates/updates";
import { AiSection } from "./AiSection";
import { CalendarSection } from "./CalendarSection";
import { DataSection } from "./DataSection";
import { GeneralSection } from "./GeneralSection";
import { SectionTile } from "./glyphs";
import { InvoicingSection } from "./InvoicingSection";
import { SETTINGS_SECTIONS, type SectionKey } from "./options";
import { PrivacySection } from "./PrivacySection";
import type { SectionProps } from "./sectionProps";
import { titlesNeedPermission, TrackingSection } from "./TrackingSection";
import { useAppVersion } from "./useAppVersion";

const SECTIONS: Record<Exclude<SectionKey, "ai">, ComponentType<SectionProps>> = {
  general: GeneralSection,
  tracking: TrackingSection,
  privacy: PrivacySection,
  calendar: CalendarSection,
  invoicing: InvoicingSection,
  data: DataSection,
};

/** A section key, or null for anything else (a place kept by an older page, say). */
function asSectionKey(key: string | null): SectionKey | null {
  return SETTINGS_SECTIONS.find((s) => s.key === key)?.key ?? null;
}

export interface SettingsViewSeams {
  backend?: Backend;
  updates?: Updates;
}

/** Every user setting in one view; each field writes through the root on every change. */
export function SettingsView({ backend = defaultBackend, updates = pageUpdates, ...props }: SettingsViewProps & SettingsViewSeams) {
  const [section, setSection] = useState<SectionKey>(() => asSectionKey(openingSection()) ?? "ai");
  useEffect(() => {
    sectionShown();
    noteSection(section);
  }, [section]);
  const [advancedOpen, setAdvancedOpen] = useState(false);
  const sectionProps: SectionProps = {
    ...props,
    value: (key) => settingValue(props.settings, key),
    backend,
    updates,
  };
  const Section = section === "ai" ? null : SECTIONS[section];
  return (
    <section aria-label="Settings" className="flex h-full flex-col">
      <header {...DRAG_REGION} className="app-header flex h-[54px] shrink-0 items-center justify-center border-b border-line">
        <h1 className="text-[15px] font-semibold">Settings</h1>
      </header>
      <div className="flex min-h-0 flex-1">
        <nav aria-label="Settings sections" className="flex w-[200px] shrink-0 flex-col gap-0.5 border-r border-line p-3">
          {SETTINGS_SECTIONS.map((s) => (
            <button
              key={s.key}
              type="button"
              aria-current={s.key === section ? "page" : undefined}
              onClick={() => setSection(s.key)}
              className={`flex items-center gap-2.5 rounded-lg px-2 py-1.5 text-left text-[13px] ${s.key === section ? "bg-white/[0.08] font-semibold text-ink" : "text-ink-2 hover:bg-white/[0.04]"}`}
            >
              <SectionTile section={s.key} gradient={s.gradient} />
              <span className="flex-1">{s.label}</span>
              {s.key === "tracking" && titlesNeedPermission(props) && (
                <span title="Window titles unavailable — see Tracking" className="h-1.5 w-1.5 rounded-full bg-[#e0b458]" />
              )}
            </button>
          ))}
          <VersionLabel updates={updates} />
        </nav>
        <div className="min-w-0 flex-1 overflow-y-scroll px-8 py-7">
          <div key={section} className="fade-up mx-auto max-w-[36rem]">
            {Section ? (
              <Section {...sectionProps} />
            ) : (
              <AiSection {...sectionProps} advancedOpen={advancedOpen} setAdvancedOpen={setAdvancedOpen} />
            )}
          </div>
        </div>
      </div>
    </section>
  );
}

function VersionLabel({ updates }: { updates: Updates }) {
  const version = useAppVersion(updates);
  return <div className="mt-auto px-2 pt-3 text-[11px] text-ink-3">Pelmor {version ?? ""}</div>;
}
