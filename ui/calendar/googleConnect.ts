// Connecting a Google Calendar: the browser sign-in caught by the core's loopback
// listener, the code exchange, and the stored tokens. One flow at a time.
import { authorizationUrl } from "./authorizationUrl";
import { dropBody, GOOGLE_ANSWER_LIMIT, googleJson } from "./boundedBody";
import { googleEndpoints } from "./googleEndpoints";
import { postTokenForm, storeAccessToken, textOf, type TokenAnswer } from "./googleTokens";
import { createPkcePair, randomToken } from "./pkce";
import { resolveFetch } from "./resolveFetch";
import { invoke } from "../api/core";
import { backend } from "../kit/ipcBackend";

let googleConnectPromise: Promise<string> | null = null;
let googleConnectGeneration = 0;

/** The connect in progress, for a panel that mounts while one runs. */
export function pendingGoogleConnect(): Promise<string> | null {
  return googleConnectPromise;
}

/** The id of the primary calendar, or "" when it cannot be read. */
async function primaryCalendarId(accessToken: string): Promise<string> {
  let response: Response;
  try {
    response = await resolveFetch(GOOGLE_ANSWER_LIMIT)(`${googleEndpoints().api}/calendar/v3/calendars/primary?fields=id`, {
      headers: { Authorization: `Bearer ${accessToken}` },
    });
  } catch {
    return "";
  }
  if (!response.ok) {
    dropBody(response);
    return "";
  }
  const answer = (await googleJson(response)) as { id?: unknown } | null;
  return textOf(answer?.id);
}

/** One whole sign-in; resolves with the primary calendar's id. */
export async function googleOAuthFlow(clientId: string, clientSecret: string): Promise<string> {
  // Once cancelled, the flow must not reach the core again before its wait: a new
  // flow's listener may be in the slot by then. After the wait the exchange goes on.
  const generation = googleConnectGeneration;
  const step = async <T>(pending: Promise<T>): Promise<T> => {
    const value = await pending;
    if (googleConnectGeneration !== generation) throw "cancelled";
    return value;
  };
  const port = await step(invoke<number>("oauth_begin"));
  const redirectUri = `http://127.0.0.1:${port}`;
  const pkce = await step(createPkcePair());
  const state = randomToken(32);
  const { openUrl } = await step(import("../api/opener"));
  await step(openUrl(authorizationUrl(clientId, redirectUri, pkce.challenge, state)));
  const code = await invoke<string>("oauth_wait", { state });

  const response = await postTokenForm([
    ["client_id", clientId],
    ["client_secret", clientSecret],
    ["code", code],
    ["code_verifier", pkce.verifier],
    ["grant_type", "authorization_code"],
    ["redirect_uri", redirectUri],
  ]);
  const answer = ((await googleJson(response)) ?? {}) as TokenAnswer;
  const accessToken = textOf(answer.access_token);
  const refreshToken = textOf(answer.refresh_token);
  if (!accessToken || !refreshToken) {
    throw new Error(textOf(answer.error_description) || textOf(answer.error) || "Token exchange failed");
  }
  await backend.setSetting("google_refresh_token", refreshToken);
  await storeAccessToken(answer, accessToken);

  const account = await primaryCalendarId(accessToken);
  await backend.setSetting("google_account", account);
  return account;
}

/** Starts the sign-in, or joins the one already running (whose arguments then hold). */
export function connectGoogleCalendar(clientId: string, clientSecret: string): Promise<string> {
  if (googleConnectPromise) return googleConnectPromise;
  const generation = ++googleConnectGeneration;
  const flow = googleOAuthFlow(clientId, clientSecret);
  googleConnectPromise = flow;
  const settle = () => {
    if (googleConnectGeneration === generation) googleConnectPromise = null;
  };
  flow.then(settle, settle);
  return flow;
}

/** Forgets the running flow at once and stops the core's wait; never fails. */
export async function cancelGoogleConnect(): Promise<void> {
  googleConnectGeneration++;
  googleConnectPromise = null;
  if (!backend.live) return;
  await invoke("oauth_cancel").catch(() => undefined);
}

/** Forgets the tokens here; nothing is revoked at Google and the client stays. */
export async function disconnectGoogleCalendar(): Promise<void> {
  for (const key of ["google_refresh_token", "google_access_token", "google_token_expiry", "google_account"]) {
    await backend.setSetting(key, "");
  }
}

/** The text of a failure, as the panel shows it. */
export function failureText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
