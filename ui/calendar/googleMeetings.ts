// The day's events of the primary Google Calendar, recurring ones expanded by Google.
import { dropBody, GOOGLE_ANSWER_LIMIT, googleJson } from "./boundedBody";
import { clipMeeting, type DayRange } from "./clipMeeting";
import { googleEndpoints } from "./googleEndpoints";
import { googleAccessToken } from "./googleTokens";
import { resolveFetch } from "./resolveFetch";
import type { Meeting } from "../store/types";

interface GoogleEvent {
  summary?: unknown;
  status?: unknown;
  start?: { dateTime?: unknown };
  end?: { dateTime?: unknown };
}

const iso = (seconds: number) => new Date(seconds * 1000).toISOString();

function seconds(dateTime: unknown): number {
  return typeof dateTime === "string" ? Math.floor(Date.parse(dateTime) / 1000) : NaN;
}

function toMeeting(event: GoogleEvent, day: DayRange): Meeting | null {
  if (event === null || typeof event !== "object" || event.status === "cancelled") return null;
  // All-day events carry only dates and drop out here.
  const start = seconds(event.start?.dateTime);
  const end = seconds(event.end?.dateTime);
  if (Number.isNaN(start) || Number.isNaN(end)) return null;
  return clipMeeting(start, end, typeof event.summary === "string" ? event.summary : "", day);
}

/** The day's meetings, or null when Google gives nothing usable (then the feed is tried). */
export async function fetchGoogleMeetings(
  clientId: string,
  clientSecret: string,
  dayStart: number,
  dayEnd: number,
): Promise<Meeting[] | null> {
  const token = await googleAccessToken(clientId, clientSecret);
  if (!token) return null;
  const query = new URLSearchParams([
    ["timeMin", iso(dayStart)],
    ["timeMax", iso(dayEnd)],
    ["singleEvents", "true"],
    ["orderBy", "startTime"],
    ["maxResults", "50"],
    ["fields", "items(summary,start,end,status)"],
  ]);
  const response = await resolveFetch(GOOGLE_ANSWER_LIMIT)(`${googleEndpoints().api}/calendar/v3/calendars/primary/events?${query}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  if (!response.ok) {
    dropBody(response);
    return null;
  }
  const answer = (await googleJson(response)) as { items?: unknown } | null;
  const items = Array.isArray(answer?.items) ? (answer.items as GoogleEvent[]) : [];
  const day = { start: dayStart, end: dayEnd };
  return items.map((event) => toMeeting(event, day)).filter((m): m is Meeting => m !== null);
}
