// Proof key for the code exchange (S256): the verifier stays here, only its
// digest goes to the browser.

export interface PkcePair {
  verifier: string;
  challenge: string;
}

export function base64Url(bytes: Uint8Array): string {
  let binary = "";
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/** The challenge of a verifier: base64Url of SHA-256 of its UTF-8 bytes. */
export async function pkceChallenge(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier));
  return base64Url(new Uint8Array(digest));
}

/** Random text of base64Url characters from n random bytes. */
export function randomToken(n: number): string {
  return base64Url(crypto.getRandomValues(new Uint8Array(n)));
}

export async function createPkcePair(): Promise<PkcePair> {
  const verifier = randomToken(48);
  return { verifier, challenge: await pkceChallenge(verifier) };
}
