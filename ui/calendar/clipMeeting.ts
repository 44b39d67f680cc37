import type { Meeting } from "../store/types";

export interface DayRange {
  start: number;
  end: number;
}

/** Most meetings handed out for one day. */
export const MAX_MEETINGS = 50;

/** The part of [start, end) inside the day, or null when nothing of it is. */
export function clipMeeting(start: number, end: number, title: string, day: DayRange): Meeting | null {
  const start_ts = Math.max(start, day.start);
  const end_ts = Math.min(end, day.end);
  if (!(end_ts > start_ts)) return null;
  return { start_ts, end_ts, title: title || "Meeting" };
}
