// Which calendar feed addresses are requested at all. The shell's URL allow-list
// is the authority; this refuses the rest before any request, in the browser too.

// Calendar services whose secret iCalendar addresses the allow-list admits, and
// the local stand-in the tests serve feeds from.
const FEED_HOSTS = [
  "calendar.google.com",
  "outlook.live.com",
  "outlook.office365.com",
  /\.icloud\.com$/,
];
const LOCAL_FEEDS = ["127.0.0.1:8791", "localhost:8791"];

/** The address to request ("webcal:" read as https), or null when it is refused. */
export function feedRequestUrl(address: string): string | null {
  const text = address.startsWith("webcal:") ? `https:${address.slice("webcal:".length)}` : address;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (url.username || url.password) return null;
  if (url.protocol === "http:") return LOCAL_FEEDS.includes(url.host) ? url.href : null;
  if (url.protocol !== "https:" || url.port !== "") return null;
  const known = FEED_HOSTS.some((h) => (typeof h === "string" ? url.hostname === h : h.test(url.hostname)));
  return known ? url.href : null;
}
