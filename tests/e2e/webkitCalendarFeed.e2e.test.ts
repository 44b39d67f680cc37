// A calendar feed with years of series in the real desktop window: the feed is
// served on 127.0.0.1:8791 (which the test build's allow-list admits), its address
// goes into the settings, and today's timeline shows every meeting the series
// have today. The series start in 2015-2022, half of them ended long ago; their
// times are floating, so they read as the window's own wall clock. The address is
// a secret, so the window gets a keyring of its own.
import { createServer, type Server } from "node:http";
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from "vitest";
import { longHistoryFeed, longHistoryPlans, plannedOn } from "../ui/support/calendar/icsFixtures";
import { emptyToday, eveningZone, openWebKitWindow, type WebKitWindow } from "./webkitWindow";

const FEED_PORT = 8791;
const FEED = `http://127.0.0.1:${FEED_PORT}/feed.ics`;
const plans = longHistoryPlans(60);
const text = longHistoryFeed(plans)
  .replace(/DTSTART;TZID=Europe\/Oslo:/g, "DTSTART:")
  .replace(/^(DTSTART:\d{8}T\d{6})Z/gm, "$1");

const zone = eveningZone();
let win: WebKitWindow;
let server: Server;
let requests = 0;

beforeAll(async () => {
  server = createServer((_req, res) => {
    requests++;
    res.writeHead(200, { "Content-Type": "text/calendar; charset=utf-8" }).end(text);
  });
  await new Promise<void>((done) => server.listen(FEED_PORT, "127.0.0.1", done));
  win = await openWebKitWindow({ name: "calendar-feed", env: { TZ: zone }, secretService: true });
  await emptyToday(win);
}, 120_000);

afterAll(async () => {
  await win?.close();
  await new Promise((done) => server?.close(done));
});

/** Titles in the lane, without the times before them. */
const laneTitles = () =>
  win.session.run<string[]>(
    `return [...document.querySelectorAll("[data-testid=timeline-meeting]")].map((m) => m.title.split(" \\u00b7 ").slice(1).join(" \\u00b7 "))`,
  );

describe("a feed with years of history in the real window", () => {
  it("shows every meeting of the day on the timeline", { timeout: 180_000 }, async () => {
    onTestFailed(async () => void (await win.shot("failed")));
    const today = await win.session.run<string>(
      `const d = new Date(); return [d.getFullYear(), String(d.getMonth() + 1).padStart(2, "0"), String(d.getDate()).padStart(2, "0")].join("-")`,
    );
    const expected = plannedOn(plans, today).sort();

    await win.session.run(`
      window.__beforeReload = true;
      return window.__PELMOR__.post({ cmd: "set_setting", args: { key: "calendar_ics_url", value: ${JSON.stringify(FEED)} } })
        .then(() => location.reload());
    `);
    await win.until("return !window.__beforeReload && document.readyState === 'complete'", "the page loaded again", { timeoutMs: 60_000 });
    await (await win.button("Load a sample day", { timeoutMs: 60_000 })).click();
    await win.waitFor("[data-testid=timeline-grid]");
    // The grid covers the day's busy hours; the lane shows the meetings inside them.
    const marks = await win.session.run<string[]>(
      `return [...document.querySelectorAll("[data-testid=timeline-grid] span")].map((s) => s.textContent).filter((t) => /^\\d\\d:00$/.test(t))`,
    );
    const [first, last] = [parseInt(marks[0]!, 10) * 60, parseInt(marks.at(-1)!, 10) * 60];
    const shown = expected.filter((title) => {
      const plan = plans.find((p) => p.title === title)!;
      const start = plan.hour * 60 + plan.minute;
      return start + 30 > first && start < last;
    });
    expect(shown.length).toBeGreaterThanOrEqual(3);
    await expect.poll(async () => (await laneTitles()).sort(), { timeout: 30_000 }).toEqual(shown);
    expect(requests).toBe(1);
    await win.settle();
    await win.shot("timeline with the feed's meetings");
    // The grid scrolls; the rest of the lane.
    await win.session.run(`document.querySelectorAll("[data-testid=timeline-meeting]")[${shown.length - 1}].scrollIntoView({ block: "end" })`);
    await win.settle();
    await win.shot("later meetings of the day");
  });
});
