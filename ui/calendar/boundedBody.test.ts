import { afterEach, expect, it } from "vitest";
import { installFakeBridge } from "../../tests/ui/support/api/fakeBridge";
import { fetch } from "../api/http";
import { boundedText, FEED_BODY_LIMIT } from "./boundedBody";

afterEach(() => {
  delete window.__PELMOR__;
});

const tick = () => new Promise((r) => setTimeout(r, 0));

it("an endless body through the shell is cancelled at the bound and its listener let go", async () => {
  const bridge = installFakeBridge((m) =>
    m.cmd === "http:fetch" ? { ok: { status: 200, statusText: "OK", url: "", headers: [] } } : { ok: null },
  );
  const response = await fetch("https://calendar.google.com/calendar/ical/x/basic.ics");
  const reading = boundedText(response, FEED_BODY_LIMIT, "the calendar feed");
  reading.catch(() => undefined);
  const channel = `http:body:${bridge.sent[0].args.rid as number}`;
  const mebibyte = btoa("x".repeat(1024 * 1024));
  let sent = 0;
  while (sent < 40 && !bridge.sent.some((m) => m.cmd === "http:cancel")) {
    bridge.emit(channel, { chunk: mebibyte });
    sent++;
    await tick();
  }
  await expect(reading).rejects.toThrow("the calendar feed is larger than 20 MiB");
  expect(sent).toBe(21);
  expect(bridge.sent.map((m) => m.cmd).filter((cmd) => cmd !== "http:ack")).toEqual(["http:fetch", "http:cancel"]);
  expect(bridge.listenerCount()).toBe(0);
});
