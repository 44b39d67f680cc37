// Values fixed when the application was built, handed to the page by the desktop
// shell before any script runs (window.__PELMOR_BUILD__). A plain browser has none.

export interface BuildValues {
  googleClientId: string;
  googleClientSecret: string;
  /**
   * Only a test build of the shell sets this: the origin that stands in for
   * Google's sign-in, token and Calendar addresses.
   */
  googleOrigin?: string;
  /** Only a test build of the shell sets this: the origin that stands in for the AI services. */
  modelOrigin?: string;
  /**
   * Only a test build of the shell sets this: the loopback origins of its fakes,
   * which that build's allow-list admits ("http://127.0.0.1:8791").
   */
  testOrigins?: string[];
}

declare global {
  interface Window {
    __PELMOR_BUILD__?: Partial<BuildValues>;
  }
}

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const texts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : []);

export function buildValues(): BuildValues {
  const given = typeof window !== "undefined" ? window.__PELMOR_BUILD__ : undefined;
  const origin = text(given?.googleOrigin);
  const modelOrigin = text(given?.modelOrigin);
  const testOrigins = texts(given?.testOrigins);
  return {
    googleClientId: text(given?.googleClientId),
    googleClientSecret: text(given?.googleClientSecret),
    ...(origin ? { googleOrigin: origin } : {}),
    ...(modelOrigin ? { modelOrigin } : {}),
    ...(testOrigins.length > 0 ? { testOrigins } : {}),
  };
}
