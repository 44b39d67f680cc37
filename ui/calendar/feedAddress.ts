// Which calendar feed addresses are requested at all. The shell's URL allow-list
// is the authority; this refuses the rest before any request, in the browser too,
// and says why, for the settings field to show.
import { buildValues } from "../kit/buildValues";

// Calendar services whose secret iCalendar addresses the allow-list admits.
const FEED_HOSTS = [
  "calendar.google.com",
  "outlook.live.com",
  "outlook.office365.com",
  /\.icloud\.com$/,
];
const SERVICES = "Google Calendar, Outlook and iCloud";

export type FeedCheck = { url: string } | { refused: string };

const refused = (why: string): FeedCheck => ({ refused: `Not used: ${why}` });

/** The origins of a test build's fakes ("http://127.0.0.1:8791"); none elsewhere. */
const builtTestOrigins = (): string[] => buildValues().testOrigins ?? [];

const either = (origins: readonly string[]) => origins.join(" and ");

/**
 * The address to request ("webcal:" read as https), or why it is refused. Plain
 * http is read only from `testOrigins`, which only a test build has; the texts
 * name them only there.
 */
export function checkFeedAddress(address: string, testOrigins: readonly string[] = builtTestOrigins()): FeedCheck {
  const text = address.startsWith("webcal:") ? `https:${address.slice("webcal:".length)}` : address;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return refused("this is not a web address.");
  }
  if (url.username || url.password) return refused("an address with a user name or password in it is never sent.");
  if (url.protocol === "http:" && testOrigins.includes(url.origin)) return { url: url.href };
  if (url.protocol !== "https:") {
    const also = testOrigins.length > 0 ? ` (this test build also reads ${either(testOrigins)})` : "";
    return refused(`only https:// and webcal:// feed addresses are read${also}.`);
  }
  if (url.port !== "") return refused(`a feed on its own port (:${url.port}) is not reached.`);
  const known = FEED_HOSTS.some((h) => (typeof h === "string" ? url.hostname === h : h.test(url.hostname)));
  if (!known) return refused(`${url.hostname} is not among the calendar services Pelmor may reach (${SERVICES}).`);
  return { url: url.href };
}

/** The address to request ("webcal:" read as https), or null when it is refused. */
export function feedRequestUrl(address: string): string | null {
  const check = checkFeedAddress(address);
  return "url" in check ? check.url : null;
}

/** The feed field's hint: the services that are read, and a test build's own origins. */
export function feedHint(testOrigins: readonly string[] = builtTestOrigins()): string {
  const also = testOrigins.length > 0 ? ` This test build also reads feeds on ${either(testOrigins)}.` : "";
  return `Works with ${SERVICES}. Google: calendar settings → 'Integrate calendar' → 'Secret address in iCal format'.${also}`;
}
