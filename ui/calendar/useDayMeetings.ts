// The selected day's meetings, reloaded when the day or a calendar setting changes.
import { useEffect, useRef, useState } from "react";
import { meetingsForDate } from "./meetings";
import type { Meeting, SettingsMap } from "../store/types";

const MEETING_KEYS = ["google_refresh_token", "google_client_id", "calendar_ics_url"];

/** What the meetings depend on besides the date; other settings do not reload them. */
export function meetingsKey(settings: SettingsMap): string {
  return MEETING_KEYS.map((k) => settings[k] ?? "").join("|");
}

const same = (a: Meeting[], b: Meeting[]) => JSON.stringify(a) === JSON.stringify(b);

const NO_MEETINGS: Meeting[] = [];

/**
 * A result is shown only while its day and key are still the current ones, so a
 * slow read for a day the user left never lands on another day. The meetings are
 * kept with the date they were read for and handed out only on that date: after a
 * change of day there are none until that day's read arrives, and none when it
 * fails. A failed read for the same day keeps what was shown.
 */
export function useDayMeetings(settings: SettingsMap, date: string, read = meetingsForDate): Meeting[] {
  const [shown, setShown] = useState<{ date: string; meetings: Meeting[] } | null>(null);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const key = meetingsKey(settings);
  useEffect(() => {
    let current = true;
    read(settingsRef.current, date).then(
      (found) => {
        if (current) setShown((prev) => (prev?.date === date && same(prev.meetings, found) ? prev : { date, meetings: found }));
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [key, date, read]);
  return shown?.date === date ? shown.meetings : NO_MEETINGS;
}
