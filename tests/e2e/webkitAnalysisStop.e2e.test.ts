// Stopping an analysis in the real desktop window: the test program's stand-in for
// the AI service on 127.0.0.1:8791 opens a stream and then only pings, as a stalled
// service would. While the run reads, Stop shows in the entries panel and nothing in
// the header moves; a click on it ends the run, the shell drops the request, the day
// keeps its entries and a toast says so.
import { createServer, type Server, type ServerResponse } from "node:http";
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from "vitest";
import { OPENING, PING } from "../fakes/endlessStream";
import { analyzeSampleDay, eveningZone, openWebKitWindow, shotAtBothSizes, todaysEntries, type WebKitWindow } from "./webkitWindow";

const MODEL_PORT = 8791;

let win: WebKitWindow;
let server: Server;
let streams = 0;
let closed = 0;

/** The answer's opening, then a ping every 200 ms until the client goes away. */
function pingForever(res: ServerResponse) {
  streams++;
  res.writeHead(200, { "content-type": "text/event-stream", "cache-control": "no-cache" });
  res.write(OPENING);
  const timer = setInterval(() => res.write(PING), 200);
  res.on("close", () => {
    clearInterval(timer);
    closed++;
  });
}

beforeAll(async () => {
  server = createServer((req, res) => {
    req.resume();
    req.on("end", () => pingForever(res));
  });
  await new Promise<void>((done) => server.listen(MODEL_PORT, "127.0.0.1", done));
  win = await openWebKitWindow({ name: "analysis-stop", env: { TZ: eveningZone() }, secretService: true });
}, 120_000);

afterAll(async () => {
  await win?.close();
  server?.closeAllConnections();
  await new Promise((done) => server?.close(done));
});

const storedEntries = () => todaysEntries(win);
/** Where the header's controls are laid out (their hover scale aside). */
const headerPlaces = () =>
  win.session.run<string[]>(
    `return [...document.querySelectorAll("header.app-header button")].map((b) => [b.offsetLeft, b.offsetTop, b.offsetWidth, b.offsetHeight].join(" "))`,
  );

describe("Stop in the real window", () => {
  it("ends a run whose service only pings, leaving the day as it was", { timeout: 240_000 }, async () => {
    onTestFailed(async () => void (await win.shot("failed")));
    // Rules first, so that the day has entries for the stopped run to keep.
    await analyzeSampleDay(win);
    const before = (await storedEntries()).map((e) => `${e.id} ${e.status} ${e.minutes}`).sort();
    expect(before.length).toBeGreaterThan(0);

    await win.session.run(`
      window.__beforeReload = true;
      return window.__PELMOR__.post({ cmd: "set_setting", args: { key: "api_key", value: "sk-ant-e2e" } }).then(() => location.reload());
    `);
    await win.until("return !window.__beforeReload && document.readyState === 'complete'", "the page loaded again", { timeoutMs: 60_000 });
    const again = await win.byName("button", "Re-analyze day", { timeoutMs: 60_000 });
    await expect.poll(() => again.enabled(), { timeout: 30_000 }).toBe(true);
    await win.settle();
    const header = await headerPlaces();
    await again.click();

    const stop = await win.byName("button", "Stop", { timeoutMs: 30_000 });
    await win.byName("button", "Reading your day…");
    await expect.poll(() => streams, { timeout: 30_000 }).toBe(1);
    await win.settle();
    expect(await headerPlaces()).toEqual(header);
    const rect = await stop.rect();
    expect(rect.width).toBeGreaterThan(20);
    await shotAtBothSizes(win, "a run that only pings, with Stop");

    await stop.click();
    await win.until(`return document.body.textContent.includes("Analysis stopped — the day is unchanged.")`, "the stopped toast");
    // What comes back where Stop was is no control, so a second click does nothing.
    const under = await win.session.run<string>(
      `const t = document.elementFromPoint(arguments[0], arguments[1]); return t?.closest("button, a, input, select, textarea, [role=button]")?.outerHTML ?? ""`,
      rect.x + rect.width / 2,
      rect.y + rect.height / 2,
    );
    expect(under).toBe("");
    await expect.poll(() => closed, { timeout: 15_000 }).toBe(1);
    await win.byName("button", "Re-analyze day");
    expect(await win.session.run<number>(`return [...document.querySelectorAll("button")].filter((b) => b.textContent === "Stop").length`)).toBe(0);
    expect((await storedEntries()).map((e) => `${e.id} ${e.status} ${e.minutes}`).sort()).toEqual(before);
    await win.settle();
    await shotAtBothSizes(win, "stopped, the day unchanged");
  });
});
