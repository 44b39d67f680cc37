// Which calendar feed addresses are requested at all. The shell's URL allow-list
// is the authority; this refuses the rest before any request, in the browser too,
// and says why, for the settings field to show.

// Calendar services whose secret iCalendar addresses the allow-list admits, and
// the local stand-in the tests serve feeds from.
const FEED_HOSTS = [
  "calendar.google.com",
  "outlook.live.com",
  "outlook.office365.com",
  /\.icloud\.com$/,
];
const LOCAL_FEEDS = ["127.0.0.1:8791", "localhost:8791"];

export type FeedCheck = { url: string } | { refused: string };

const refused = (why: string): FeedCheck => ({ refused: `Not used: ${why}` });

/** The address to request ("webcal:" read as https), or why it is refused. */
export function checkFeedAddress(address: string): FeedCheck {
  const text = address.startsWith("webcal:") ? `https:${address.slice("webcal:".length)}` : address;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return refused("this is not a web address.");
  }
  if (url.username || url.password) return refused("an address with a user name or password in it is never sent.");
  if (url.protocol === "http:" && LOCAL_FEEDS.includes(url.host)) return { url: url.href };
  if (url.protocol !== "https:") return refused("only https:// and webcal:// feed addresses are read.");
  if (url.port !== "") return refused(`a feed on its own port (:${url.port}) is not reached.`);
  const known = FEED_HOSTS.some((h) => (typeof h === "string" ? url.hostname === h : h.test(url.hostname)));
  if (!known) {
    return refused(
      `${url.hostname} is not among the calendar services Pelmor may reach (Google Calendar, Outlook and iCloud).`,
    );
  }
  return { url: url.href };
}

/** The address to request ("webcal:" read as https), or null when it is refused. */
export function feedRequestUrl(address: string): string | null {
  const check = checkFeedAddress(address);
  return "url" in check ? check.url : null;
}
