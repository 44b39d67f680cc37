import { GOOGLE_CALENDAR_SCOPE, googleEndpoints } from "./googleEndpoints";

/**
 * The consent page's address, its parameters in a fixed order. `state` comes last:
 * the redirect counts only when it brings that value back.
 */
export function authorizationUrl(clientId: string, redirectUri: string, challenge: string, state: string): string {
  const params = new URLSearchParams([
    ["client_id", clientId],
    ["redirect_uri", redirectUri],
    ["response_type", "code"],
    ["scope", GOOGLE_CALENDAR_SCOPE],
    ["access_type", "offline"],
    ["prompt", "consent"],
    ["code_challenge", challenge],
    ["code_challenge_method", "S256"],
    ["state", state],
  ]);
  return `${googleEndpoints().auth}?${params}`;
}
