// Which OAuth client signs in: the user's own when given, else the one built in.
import { buildValues } from "../kit/buildValues";
import type { SettingsMap } from "../store/types";

export interface GoogleClient {
  id: string;
  secret: string;
}

export const BUILTIN_GOOGLE_CLIENT_ID = buildValues().googleClientId;
export const BUILTIN_GOOGLE_CLIENT_SECRET = buildValues().googleClientSecret;
export const hasBuiltinGoogleClient = BUILTIN_GOOGLE_CLIENT_ID.trim() !== "";

// The two keys are read without the defaults table: absent is "".
const stored = (settings: SettingsMap, key: string) => (settings[key] ?? "").trim();

/** Id and secret each fall back to the built-in value on their own. */
export function googleClientCredentials(settings: SettingsMap): GoogleClient {
  return {
    id: stored(settings, "google_client_id") || BUILTIN_GOOGLE_CLIENT_ID,
    secret: stored(settings, "google_client_secret") || BUILTIN_GOOGLE_CLIENT_SECRET,
  };
}
