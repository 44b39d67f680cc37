import { GoogleCalendarPanel } from "../calendar/GoogleCalendarPanel";
import { checkFeedAddress, feedHint } from "../calendar/feedAddress";
import { MONO_INPUT, SettingsCard, SettingsField, SettingsSection } from "../kit/settingsParts";
import { SecretField } from "../kit/SecretField";
import type { SectionProps } from "./sectionProps";

/** Why the stored feed address is not read, by the check the feed requests go through; null when it is read or empty. */
function feedRefusal(address: string): string | null {
  const trimmed = address.trim();
  if (trimmed === "") return null;
  const check = checkFeedAddress(trimmed);
  return "refused" in check ? check.refused : null;
}

export function CalendarSection(props: SectionProps) {
  const { value, onChange, live } = props;
  const feed = value("calendar_ics_url");
  const refusal = feedRefusal(feed);
  return (
    <SettingsSection
      title="Calendar"
      hint="Meetings show on the timeline and are billed to the matching project — even when your keyboard was quiet."
    >
      <SettingsCard>
        {live ? (
          <GoogleCalendarPanel settings={props.settings} onChange={onChange} onRefreshSettings={props.onRefreshSettings} />
        ) : (
          <p className="text-[12.5px] text-ink-3">Google Calendar connects in the desktop app; this browser preview uses sample data.</p>
        )}
        <SettingsField
          label="Or: calendar feed (secret iCal URL)"
          hint={feedHint()}
        >
          {(id) => (
            <>
              <SecretField
                id={id}
                placeholder="https://calendar.google.com/calendar/ical/…/basic.ics"
                className={MONO_INPUT}
                aria-describedby={refusal ? `${id}-refused` : undefined}
                value={feed}
                onCommit={(v) => void onChange("calendar_ics_url", v)}
              />
              {refusal && (
                <p id={`${id}-refused`} className="text-[12px] leading-snug text-vermilion">
                  {refusal}
                </p>
              )}
            </>
          )}
        </SettingsField>
      </SettingsCard>
    </SettingsSection>
  );
}
