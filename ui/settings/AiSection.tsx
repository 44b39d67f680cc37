import { APP_ICON_URL } from "../assets/appIcon";
import { AI_LANGUAGES } from "../drafts/languages";
import { usePlatformText } from "../kit/platformText";
import { Dropdown } from "./Dropdown";
import { SectionGlyph } from "./glyphs";
import { DETAIL_OPTIONS, ENGINE_OPTIONS, engineName } from "./options";
import { MONO_INPUT, SettingsCard, SettingsField, SettingsSection } from "../kit/settingsParts";
import { SecretField } from "../kit/SecretField";
import type { SectionProps } from "./sectionProps";
import { ChevronDownIcon, ChevronRightIcon } from "../kit/icons";

const LANGUAGE_OPTIONS = AI_LANGUAGES.map((l) => ({ value: l.value, label: l.label }));

/** The AI section; the advanced panel's open flag belongs to the view so it survives section changes. */
export function AiSection({ value, onChange, advancedOpen, setAdvancedOpen }: SectionProps & {
  advancedOpen: boolean;
  setAdvancedOpen: (open: boolean) => void;
}) {
  const text = usePlatformText();
  const active = value("gateway_key") !== "" || value("api_key") !== "";
  const model = value("ai_model");
  return (
    <SettingsSection title="Pelmor AI">
      <div className="relative overflow-hidden rounded-xl border border-[#6a68f5]/50 bg-card p-5">
        <div aria-hidden="true" className="pointer-events-none absolute -top-16 -right-16 h-40 w-40 rounded-full bg-[#6a68f5]/25 blur-3xl" />
        <div className="flex items-center gap-3">
          <img src={APP_ICON_URL} alt="" width={44} height={44} className="rounded-[10px]" />
          <div>
            <div className="flex items-center gap-2">
              <h3 className="text-[15px] font-bold text-ink">Pelmor AI</h3>
              <span className="rounded-full bg-[#6a68f5]/25 px-2 py-0.5 text-[10.5px] font-semibold text-[#b9b8ff]">Included</span>
            </div>
            <div className="text-[12px] text-ink-3">Built for time reasoning</div>
          </div>
        </div>
        <p className="mt-3 text-[12.5px] leading-relaxed text-ink-2">
          The engine that reads your day and writes entries you can bill — no setup, no prompts, no model shopping.
        </p>
        <div className="mt-4 grid grid-cols-3 gap-2">
          <FeatureTile glyph="privacy" title="Built for privacy" text={text("aiPrivacyTile")} />
          <FeatureTile glyph="tracking" title="Trained for timesheets" text="Billable vs internal, every entry cites its sources, hours never inflated." />
          <FeatureTile glyph="lightning" title="Streams in seconds" text="First entry lands in ~3 seconds. The rest follow while it writes." />
        </div>
        <div className="mt-4 flex items-center gap-2 text-[12.5px]">
          {active ? (
            <>
              <span aria-hidden="true" className="h-2 w-2 rounded-full bg-billable" />
              <span className="text-ink-2">
                Active{model !== "pelmor-ai" ? ` — custom engine: ${engineName(model)}` : ""}
              </span>
            </>
          ) : (
            <>
              <span aria-hidden="true" className="h-2 w-2 rounded-full bg-[#e0b458]" />
              <span className="text-ink-2">Not active yet — drafting falls back to keyword rules.</span>
              <button
                type="button"
                onClick={() => setAdvancedOpen(true)}
                className="ml-auto rounded-lg bg-[#6a68f5] px-3 py-1 text-[12px] font-medium text-white"
              >
                Activate
              </button>
            </>
          )}
        </div>
      </div>
      <SettingsCard>
        <div className="grid grid-cols-2 gap-4">
          <SettingsField label="Description language" hint="The language Pelmor AI writes your entries in.">
            {(id) => (
              <Dropdown id={id} ariaLabel="Description language" value={value("ai_language")} options={LANGUAGE_OPTIONS} onChange={(v) => void onChange("ai_language", v)} />
            )}
          </SettingsField>
          <SettingsField label="Entry detail" hint="How finely a day is split into entries.">
            {(id) => (
              <Dropdown id={id} ariaLabel="Entry detail" value={value("ai_detail")} options={DETAIL_OPTIONS} onChange={(v) => void onChange("ai_detail", v)} />
            )}
          </SettingsField>
        </div>
      </SettingsCard>
      <button
        type="button"
        aria-expanded={advancedOpen}
        onClick={() => setAdvancedOpen(!advancedOpen)}
        className="flex items-center gap-1.5 self-start text-[11px] font-semibold tracking-wider text-ink-3 uppercase hover:text-ink-2"
      >
        {advancedOpen ? <ChevronDownIcon size={11} /> : <ChevronRightIcon size={11} />}
        Advanced — use your own key
      </button>
      {advancedOpen && (
        <SettingsCard>
          <SettingsField label="Vercel AI Gateway key" hint="Uses your Vercel AI credits. When set, this takes priority over the Claude key.">
            {(id) => (
              <SecretField id={id} placeholder="vck_…" className={MONO_INPUT} value={value("gateway_key")} onCommit={(v) => void onChange("gateway_key", v)} />
            )}
          </SettingsField>
          <SettingsField label="Claude API key" hint="Direct Anthropic access — used when no gateway key is set.">
            {(id) => (
              <SecretField id={id} placeholder="sk-ant-…" className={MONO_INPUT} value={value("api_key")} onCommit={(v) => void onChange("api_key", v)} />
            )}
          </SettingsField>
          <SettingsField label="Engine">
            {(id) => <Dropdown id={id} ariaLabel="Engine" value={model} options={ENGINE_OPTIONS} onChange={(v) => void onChange("ai_model", v)} />}
          </SettingsField>
        </SettingsCard>
      )}
    </SettingsSection>
  );
}

function FeatureTile({ glyph, title, text }: { glyph: "privacy" | "tracking" | "lightning"; title: string; text: string }) {
  return (
    <div className="rounded-lg border border-line bg-card-2 p-3">
      <span aria-hidden="true" className="mb-2 flex h-6 w-6 items-center justify-center rounded-md bg-[#6a68f5]/30">
        {glyph === "lightning" ? (
          <svg width={13} height={13} viewBox="0 0 16 16" fill="none" stroke="white" strokeWidth={1.4} strokeLinejoin="round">
            <path d="M9 1.5L3.5 9H8l-1 5.5L12.5 7H8z" />
          </svg>
        ) : (
          <SectionGlyph section={glyph} size={13} />
        )}
      </span>
      <div className="text-[12px] font-semibold text-ink">{title}</div>
      <div className="mt-1 text-[11px] leading-snug text-ink-3">{text}</div>
    </div>
  );
}
