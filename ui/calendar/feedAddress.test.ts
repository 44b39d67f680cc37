import { afterEach, describe, expect, it } from "vitest";
import { checkFeedAddress, feedHint, feedRequestUrl } from "./feedAddress";

const TEST_ORIGINS = ["http://127.0.0.1:8791", "http://localhost:8791"];
const OFF_LIST = (host: string) =>
  `Not used: ${host} is not among the calendar services Pelmor may reach (Google Calendar, Outlook and iCloud).`;
const HTTPS_ONLY = "Not used: only https:// and webcal:// feed addresses are read.";
const HTTPS_ONLY_TEST =
  "Not used: only https:// and webcal:// feed addresses are read (this test build also reads http://127.0.0.1:8791 and http://localhost:8791).";

describe("checkFeedAddress", () => {
  it.each([
    ["webcal://calendar.google.com/calendar/ical/x/basic.ics", { url: "https://calendar.google.com/calendar/ical/x/basic.ics" }],
    ["https://p01-caldav.icloud.com/published/2/x", { url: "https://p01-caldav.icloud.com/published/2/x" }],
    ["not an address", { refused: "Not used: this is not a web address." }],
    ["https://user:pw@calendar.google.com/x.ics", { refused: "Not used: an address with a user name or password in it is never sent." }],
    ["http://calendar.google.com/x.ics", { refused: HTTPS_ONLY }],
    ["ftp://calendar.google.com/x.ics", { refused: HTTPS_ONLY }],
    ["https://calendar.google.com:8443/x.ics", { refused: "Not used: a feed on its own port (:8443) is not reached." }],
    ["https://cal.fastmail.com/feed.ics", { refused: OFF_LIST("cal.fastmail.com") }],
    ["webcal://icloud.com.evil.example/x", { refused: OFF_LIST("icloud.com.evil.example") }],
  ])("%s", (address, result) => expect(checkFeedAddress(address, [])).toEqual(result));
});

// The loopback port of the test programs' fakes: a release build never reads it
// (any local user could bind it first) and its texts never name it.
describe.each([
  ["the release build", [] as string[]],
  ["a test build", TEST_ORIGINS],
])("the loopback test feeds in %s", (_build, origins) => {
  const test = origins.length > 0;
  it.each([
    ["http://127.0.0.1:8791/feed.ics", test ? { url: "http://127.0.0.1:8791/feed.ics" } : { refused: HTTPS_ONLY }],
    ["http://localhost:8791/feed.ics", test ? { url: "http://localhost:8791/feed.ics" } : { refused: HTTPS_ONLY }],
    ["http://127.0.0.1:8792/feed.ics", { refused: test ? HTTPS_ONLY_TEST : HTTPS_ONLY }],
    ["https://127.0.0.1:8791/feed.ics", { refused: "Not used: a feed on its own port (:8791) is not reached." }],
    ["http://calendar.google.com/x.ics", { refused: test ? HTTPS_ONLY_TEST : HTTPS_ONLY }],
  ])("%s", (address, result) => expect(checkFeedAddress(address, origins)).toEqual(result));

  it("names the test address in the hint only there", () => {
    expect(feedHint(origins)).toBe(
      "Works with Google Calendar, Outlook and iCloud. Google: calendar settings → 'Integrate calendar' → 'Secret address in iCal format'." +
        (test ? " This test build also reads feeds on http://127.0.0.1:8791 and http://localhost:8791." : ""),
    );
  });
});

describe("the build the page runs in", () => {
  afterEach(() => {
    delete window.__PELMOR_BUILD__;
  });

  it("reads the test origins the shell hands over, and none without them", () => {
    expect(feedRequestUrl("http://127.0.0.1:8791/feed.ics")).toBeNull();
    expect(feedHint()).not.toContain("8791");
    window.__PELMOR_BUILD__ = { testOrigins: TEST_ORIGINS };
    expect(feedRequestUrl("http://127.0.0.1:8791/feed.ics")).toBe("http://127.0.0.1:8791/feed.ics");
    expect(feedHint()).toContain("http://127.0.0.1:8791");
  });
});
