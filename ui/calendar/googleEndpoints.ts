// Google's addresses for sign-in, tokens and Calendar. A test build of the shell
// points all of them at one local stand-in; nothing the user sets can.
import { buildValues } from "../kit/buildValues";

export const GOOGLE_CALENDAR_SCOPE = "https://www.googleapis.com/auth/calendar.events.readonly";

export interface GoogleEndpoints {
  auth: string;
  token: string;
  api: string;
}

export function googleEndpoints(): GoogleEndpoints {
  const origin = buildValues().googleOrigin;
  if (origin) return { auth: `${origin}/o/oauth2/v2/auth`, token: `${origin}/token`, api: origin };
  return {
    auth: "https://accounts.google.com/o/oauth2/v2/auth",
    token: "https://oauth2.googleapis.com/token",
    api: "https://www.googleapis.com",
  };
}
