// The selected day's meetings: from Google Calendar when connected, else from the
// pasted iCalendar feed.
import { googleClientCredentials } from "./googleClient";
import { fetchGoogleMeetings } from "./googleMeetings";
import { icsMeetings } from "./icsMeetings";
import { dayBounds } from "../kit/format";
import type { Meeting, SettingsMap } from "../store/types";

export async function meetingsForDate(settings: SettingsMap, date: string): Promise<Meeting[]> {
  const day = dayBounds(date);
  if ((settings.google_refresh_token ?? "") !== "") {
    const client = googleClientCredentials(settings);
    if (client.id !== "") {
      const fromGoogle = await fetchGoogleMeetings(client.id, client.secret, day.start, day.end);
      if (fromGoogle) return fromGoogle;
    }
  }
  const feed = (settings.calendar_ics_url ?? "").trim();
  return feed ? icsMeetings(feed, date) : [];
}
