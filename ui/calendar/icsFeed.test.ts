// A feed read inside the shell is bounded as a whole: a feed that trickles a byte
// every ten seconds is given up after a minute, its transfer cancelled in the
// shell, and the last good copy (if any) stays in use.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../tests/ui/support/api/fakeBridge";
import { feed, vevent } from "../../tests/ui/support/calendar/icsFixtures";

vi.mock("../kit/ipcBackend", () => ({ backend: { live: true } }));

import { FEED_FRESH_MS, FEED_READ_MS, fetchIcsCalendar, icsFeedCache } from "./icsFeed";

const FEED = "https://calendar.google.com/calendar/ical/me/private-x/basic.ics";
const text = feed(vevent("UID:1", "DTSTART:20260304T100000Z", "DTEND:20260304T110000Z", "SUMMARY:Kept"));
const base64 = (s: string) => btoa(s);

/** The shell's side: answers each http:fetch with a head, then the body as the test pushes it. */
function shell(): FakeBridge & { rid: () => number } {
  let last = 0;
  const bridge = installFakeBridge(async (m) => {
    if (m.cmd !== "http:fetch") return { ok: null };
    last = m.args.rid as number;
    return { ok: { status: 200, statusText: "OK", url: FEED, headers: [["content-type", "text/calendar"]] } };
  });
  return Object.assign(bridge, { rid: () => last });
}

/** Lets the page run (its shell module loads on first use) until `done`, the clock held still. */
async function until(done: () => boolean): Promise<void> {
  while (!done()) await new Promise((resolve) => setImmediate(resolve));
  await vi.advanceTimersByTimeAsync(0);
}

const fetches = (bridge: FakeBridge) => bridge.sent.filter((m) => m.cmd === "http:fetch").length;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  icsFeedCache.clear();
});
afterEach(() => {
  vi.useRealTimers();
  delete window.__PELMOR__;
});

describe("a feed read's deadline", () => {
  it.each([
    ["no earlier copy", false],
    ["an earlier good copy", true],
  ])("gives up a trickling feed after a minute and cancels its transfer, with %s", async (_case, cached) => {
    const bridge = shell();
    if (cached) {
      const first = fetchIcsCalendar(FEED);
      await until(() => fetches(bridge) === 1);
      bridge.emit(`http:body:${bridge.rid()}`, { chunk: base64(text) });
      bridge.emit(`http:body:${bridge.rid()}`, { end: true });
      expect(await first).not.toBeNull();
      // A read that finished in time leaves no timer behind.
      expect(vi.getTimerCount()).toBe(0);
      await vi.advanceTimersByTimeAsync(FEED_FRESH_MS);
    }
    const old = icsFeedCache.get(FEED)?.feed ?? null;
    let settled = false;
    const read = fetchIcsCalendar(FEED).finally(() => (settled = true));
    await until(() => fetches(bridge) === (cached ? 2 : 1));
    const channel = `http:body:${bridge.rid()}`;
    for (let t = 0; t < FEED_READ_MS - 10_000; t += 10_000) {
      bridge.emit(channel, { chunk: base64(text[t / 10_000]!) });
      await vi.advanceTimersByTimeAsync(10_000);
    }
    await vi.advanceTimersByTimeAsync(9_000);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(settled).toBe(true);
    expect(await read).toBe(old);
    expect(bridge.sent.filter((m) => m.cmd === "http:cancel").at(-1)?.args).toEqual({ rid: bridge.rid() });
  });
});
