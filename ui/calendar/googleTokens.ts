// Google tokens in the settings (the secret ones live in the credential store):
// storing an answer, and a valid access token on demand, refreshed when stale.
import { dropBody, GOOGLE_ANSWER_LIMIT, googleJson } from "./boundedBody";
import { googleEndpoints } from "./googleEndpoints";
import { resolveFetch } from "./resolveFetch";
import { backend } from "../kit/ipcBackend";

/** Stop using a token this long before Google says it expires. */
const EXPIRY_MARGIN_MS = 60_000;
const DEFAULT_LIFETIME_SECS = 3600;

export interface TokenAnswer {
  access_token?: unknown;
  refresh_token?: unknown;
  expires_in?: unknown;
  error?: unknown;
  error_description?: unknown;
}

/** Non-empty text, or "". */
export const textOf = (value: unknown): string => (typeof value === "string" ? value : "");

/** When to stop using an access token: milliseconds since the epoch, as text. */
export function tokenExpiry(nowMs: number, expiresIn: unknown): string {
  const lifetime = typeof expiresIn === "number" && Number.isFinite(expiresIn) ? expiresIn : DEFAULT_LIFETIME_SECS;
  return String(nowMs + lifetime * 1000 - EXPIRY_MARGIN_MS);
}

/** POSTs a form to the token endpoint. */
export function postTokenForm(fields: [string, string][]): Promise<Response> {
  return resolveFetch(GOOGLE_ANSWER_LIMIT)(googleEndpoints().token, {
    method: "POST",
    headers: { "Content-Type": "application/x-www-form-urlencoded" },
    body: new URLSearchParams(fields).toString(),
  });
}

/** Stores a new access token with its expiry. */
export async function storeAccessToken(answer: TokenAnswer, accessToken: string): Promise<void> {
  await backend.setSetting("google_access_token", accessToken);
  await backend.setSetting("google_token_expiry", tokenExpiry(Date.now(), answer.expires_in));
}

/**
 * A usable access token, or null when not connected or Google refuses the
 * refresh. Reads the settings afresh every time.
 */
export async function googleAccessToken(clientId: string, clientSecret: string): Promise<string | null> {
  const settings = await backend.getSettings();
  const refreshToken = settings.google_refresh_token ?? "";
  if (!refreshToken) return null;
  // Missing or empty is 0; text that is not a number compares false, so it refreshes.
  const expiry = Number(settings.google_token_expiry ?? "");
  const stored = settings.google_access_token ?? "";
  if (stored && Date.now() < expiry) return stored;

  const response = await postTokenForm([
    ["client_id", clientId],
    ["client_secret", clientSecret],
    ["refresh_token", refreshToken],
    ["grant_type", "refresh_token"],
  ]);
  if (!response.ok) {
    dropBody(response);
    return null;
  }
  const answer = ((await googleJson(response)) ?? {}) as TokenAnswer;
  const accessToken = textOf(answer.access_token);
  if (!accessToken) return null;
  await storeAccessToken(answer, accessToken);
  return accessToken;
}
