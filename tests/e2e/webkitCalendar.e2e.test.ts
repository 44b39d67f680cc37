// Google Calendar in the real desktop window: the settings panel's connect opens
// the (test build's) browser, which records the consent address; the test then is
// the browser: it visits the fake consent page on 127.0.0.1:8791 and follows its
// redirect to the core's real loopback listener. The page exchanges the code with
// the PKCE verifier at the fake token endpoint, the tokens go to the window's own
// keyring, and the day's meetings from the fake Calendar show in the timeline.
import { existsSync, readFileSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from "vitest";
import { FAKE_ACCOUNT, FAKE_CODE, FAKE_REFRESH, startGoogleFake, type GoogleFake } from "./support/googleFake";
import { emptyToday, eveningZone, openWebKitWindow, type WebKitWindow } from "./webkitWindow";

const PAGE =
  '<html><body style="font-family:sans-serif;background:#0f0f11;color:#f2f2f4;display:flex;' +
  'align-items:center;justify-content:center;height:100vh"><p>Pelmor is connected \u2014 you can close this window.</p></body></html>';
const ANSWER = `HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 215\r\nConnection: close\r\n\r\n${PAGE}`;

const zone = eveningZone();
let win: WebKitWindow;
let fake: GoogleFake;
let work: string;
let opened: string;

beforeAll(async () => {
  work = await mkdtemp(join(tmpdir(), "pelmor-calendar-"));
  opened = join(work, "opened-urls");
  fake = await startGoogleFake();
  win = await openWebKitWindow({ name: "calendar", env: { TZ: zone, PELMOR_TEST_OPENED_URLS: opened }, secretService: true });
  await emptyToday(win);
}, 120_000);

afterAll(async () => {
  await win?.close();
  await fake?.close();
  await rm(work, { recursive: true, force: true });
});

/** One raw request to the listener, as a browser sends it; gives every byte of the answer. */
function browserGet(origin: string, target: string): Promise<Buffer> {
  const { hostname, port } = new URL(origin);
  return new Promise((resolve, reject) => {
    const socket = connect(Number(port), hostname, () => {
      socket.write(`GET ${target} HTTP/1.1\r\nHost: ${hostname}:${port}\r\nAccept: text/html\r\n\r\n`);
    });
    const chunks: Buffer[] = [];
    socket.setTimeout(30_000, () => socket.destroy(new Error(`no answer to ${target}`)));
    socket.on("data", (c: Buffer) => chunks.push(c));
    socket.on("end", () => resolve(Buffer.concat(chunks)));
    socket.on("error", reject);
  });
}

const settings = () =>
  win.session.run<Record<string, string>>(`return window.__PELMOR__.post({ cmd: "get_settings", args: {} }).then((r) => r.ok)`);

const meetingTitles = () =>
  win.session.run<string[]>(`return [...document.querySelectorAll("[data-testid=timeline-meeting]")].map((m) => m.title)`);

/** The input of the labelled field. */
const field = async (label: string) => {
  const labelled = await win.byName("label", label);
  const id = await labelled.property<string>("htmlFor");
  return win.waitFor(`input[id='${id}']`);
};

const calendarSection = async () => {
  await (await win.byName("nav[aria-label=Main] button", "Settings")).click();
  await (await win.byName("nav[aria-label='Settings sections'] button", "Calendar")).click();
  return win.waitFor("section[aria-label='Calendar']");
};

describe("Google Calendar in the real window", () => {
  it("signs in through the real listener and shows the day's meetings on the timeline", { timeout: 240_000 }, async () => {
    onTestFailed(async () => void (await win.shot("failed")));
    await (await win.button("Load a sample day")).click();
    await win.waitFor("[data-testid=timeline-grid]");
    expect(await meetingTitles()).toEqual([]);

    await calendarSection();
    await win.shot("calendar not connected");
    await (await field("Google OAuth client ID")).type("harness-client.apps.googleusercontent.com");
    await (await field("Client secret")).type("harness-secret");
    await (await win.button("Connect Google Calendar")).click();

    await expect.poll(() => existsSync(opened) && readFileSync(opened, "utf8").includes("\n"), { timeout: 30_000 }).toBe(true);
    const lines = readFileSync(opened, "utf8").trim().split("\n");
    expect(lines).toHaveLength(1);
    const consent = new URL(lines[0]!);
    expect(`${consent.origin}${consent.pathname}`).toBe(`${fake.origin}/o/oauth2/v2/auth`);
    expect([...consent.searchParams.keys()]).toEqual([
      "client_id", "redirect_uri", "response_type", "scope", "access_type", "prompt", "code_challenge",
      "code_challenge_method", "state",
    ]);
    expect(consent.searchParams.get("client_id")).toBe("harness-client.apps.googleusercontent.com");
    const redirect = consent.searchParams.get("redirect_uri")!;
    expect(redirect).toMatch(/^http:\/\/127\.0\.0\.1:\d+$/);
    const state = consent.searchParams.get("state")!;
    await win.button("Waiting for Google\u2026");
    await win.shot("waiting for Google");

    // Redirects without the flow's state get the page and are ignored.
    for (const target of [`/?code=forged`, `/?state=${state}x&code=forged`, "/favicon.ico"]) {
      expect((await browserGet(redirect, target)).toString("utf8")).toBe(ANSWER);
    }
    expect(fake.exchange).toBeNull();

    // The consent page sends the browser back to the listener with the code.
    const back = await fetch(consent, { redirect: "manual" });
    expect(back.status).toBe(302);
    const location = new URL(back.headers.get("location")!);
    expect(location.origin).toBe(redirect);
    expect((await browserGet(redirect, `${location.pathname}${location.search}`)).toString("utf8")).toBe(ANSWER);

    const panel = await win.waitFor("section[aria-label='Calendar']");
    await win.byName("button", "Disconnect", { timeoutMs: 30_000 });
    await expect.poll(() => panel.property<string>("textContent"), { timeout: 30_000 }).toContain(FAKE_ACCOUNT);
    expect(fake.exchange?.verified).toBe(true);
    expect(fake.exchange?.form).toEqual([
      ["client_id", "harness-client.apps.googleusercontent.com"],
      ["client_secret", "harness-secret"],
      ["code", FAKE_CODE],
      ["code_verifier", expect.stringMatching(/^[A-Za-z0-9_-]{64}$/)],
      ["grant_type", "authorization_code"],
      ["redirect_uri", redirect],
    ]);
    expect(await settings()).toMatchObject({ google_refresh_token: FAKE_REFRESH, google_account: FAKE_ACCOUNT });
    await win.shot("calendar connected");

    await (await win.byName("nav[aria-label=Main] button", "Today")).click();
    await expect.poll(meetingTitles, { timeout: 30_000 }).toEqual(["10:00\u201311:00 \u00b7 Design review", "14:30\u201315:00 \u00b7 1:1 with Kari"]);
    const listing = fake.listings.find((l) => l.bearer)!.query;
    const clock = new Intl.DateTimeFormat("en-GB", { timeZone: zone, hour: "2-digit", minute: "2-digit", hourCycle: "h23" });
    expect(clock.format(new Date(listing.get("timeMin")!))).toBe("00:00");
    expect(Date.parse(listing.get("timeMax")!) - Date.parse(listing.get("timeMin")!)).toBe(86_400_000);
    await win.shot("timeline with meetings");

    // At the smallest window size the panel still fits; disconnecting empties the lane.
    await win.session.run(`return window.__PELMOR__.post({ cmd: "window:set_size", args: { width: 880, height: 600 } })`);
    await expect.poll(() => win.session.run<number>("return window.innerWidth"), { timeout: 20_000 }).toBe(880);
    await calendarSection();
    const disconnect = await win.byName("button", "Disconnect");
    const { x, width } = await disconnect.rect();
    expect(x + width).toBeLessThanOrEqual(880);
    await win.shot("calendar connected at the smallest size");
    await disconnect.click();
    await win.button("Connect Google Calendar");
    // A secret set to "" leaves the keyring, so it is then not listed at all.
    const left = await settings();
    expect([left.google_refresh_token ?? "", left.google_access_token ?? "", left.google_account]).toEqual(["", "", ""]);
    expect(left.google_client_id).toBe("harness-client.apps.googleusercontent.com");
    await win.shot("calendar disconnected at the smallest size");
    await (await win.byName("nav[aria-label=Main] button", "Today")).click();
    await win.waitFor("[data-testid=timeline-grid]");
    await expect.poll(meetingTitles, { timeout: 30_000 }).toEqual([]);
  });
});
