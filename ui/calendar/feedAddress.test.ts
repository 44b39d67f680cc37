import { describe, expect, it } from "vitest";
import { checkFeedAddress } from "./feedAddress";

describe("checkFeedAddress", () => {
  it.each([
    ["webcal://calendar.google.com/calendar/ical/x/basic.ics", { url: "https://calendar.google.com/calendar/ical/x/basic.ics" }],
    ["https://p01-caldav.icloud.com/published/2/x", { url: "https://p01-caldav.icloud.com/published/2/x" }],
    ["not an address", { refused: "Not used: this is not a web address." }],
    ["https://user:pw@calendar.google.com/x.ics", { refused: "Not used: an address with a user name or password in it is never sent." }],
    ["http://calendar.google.com/x.ics", { refused: "Not used: only https:// and webcal:// feed addresses are read." }],
    ["ftp://calendar.google.com/x.ics", { refused: "Not used: only https:// and webcal:// feed addresses are read." }],
    ["https://calendar.google.com:8443/x.ics", { refused: "Not used: a feed on its own port (:8443) is not reached." }],
    [
      "https://cal.fastmail.com/feed.ics",
      { refused: "Not used: cal.fastmail.com is not among the calendar services Pelmor may reach (Google Calendar, Outlook and iCloud)." },
    ],
    [
      "webcal://icloud.com.evil.example/x",
      { refused: "Not used: icloud.com.evil.example is not among the calendar services Pelmor may reach (Google Calendar, Outlook and iCloud)." },
    ],
  ])("%s", (address, result) => expect(checkFeedAddress(address)).toEqual(result));
});
