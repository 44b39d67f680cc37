import { GoogleCalendarPanel } from "../calendar/GoogleCalendarPanel";
import { MONO_INPUT, SettingsCard, SettingsField, SettingsSection } from "./parts";
import type { SectionProps } from "./sectionProps";

export function CalendarSection(props: SectionProps) {
  const { value, onChange, live } = props;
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
          hint="Works with any provider. Google: calendar settings → 'Integrate calendar' → 'Secret address in iCal format'."
        >
          {(id) => (
            <input
              id={id}
              type="password"
              autoComplete="off"
              placeholder="https://calendar.google.com/calendar/ical/…/basic.ics"
              className={MONO_INPUT}
              value={value("calendar_ics_url")}
              onChange={(e) => void onChange("calendar_ics_url", e.target.value)}
            />
          )}
        </SettingsField>
      </SettingsCard>
    </SettingsSection>
  );
}
