import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type Message } from "../../tests/ui/support/api/fakeBridge";
import { json, testNet, testSettings } from "../../tests/ui/support/calendar/testBackend";

vi.mock("../kit/ipcBackend", async () => (await import("../../tests/ui/support/calendar/testBackend")).backendModule);
vi.mock("./resolveFetch", async () => (await import("../../tests/ui/support/calendar/testBackend")).resolveFetchModule);

import { authorizationUrl } from "./authorizationUrl";
import { GOOGLE_ANSWER_LIMIT } from "./boundedBody";
import { googleClientCredentials } from "./googleClient";
import {
  cancelGoogleConnect,
  connectGoogleCalendar,
  disconnectGoogleCalendar,
  failureText,
  pendingGoogleConnect,
} from "./googleConnect";
import { googleAccessToken, tokenExpiry } from "./googleTokens";
import { base64Url, createPkcePair, pkceChallenge } from "./pkce";

const backend = { current: testSettings };
const net = { current: testNet };

describe("PKCE", () => {
  // RFC 7636, appendix B.
  const rfcBytes = new Uint8Array([
    116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186, 22, 212, 37, 77, 105, 214, 191, 240,
    91, 88, 5, 88, 83, 132, 141, 121,
  ]);

  it("matches the RFC 7636 example", async () => {
    const verifier = base64Url(rfcBytes);
    expect(verifier).toBe("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    expect(await pkceChallenge(verifier)).toBe("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  });

  it.each([
    [[0xfb, 0xff], "-_8"],
    [[0xff], "_w"],
    [[], ""],
  ])("base64Url(%j) is %s", (bytes, text) => expect(base64Url(new Uint8Array(bytes))).toBe(text));

  it("makes a fresh 64-character verifier with its 43-character challenge", async () => {
    const a = await createPkcePair();
    const b = await createPkcePair();
    expect(a.verifier).toMatch(/^[A-Za-z0-9_-]{64}$/);
    expect(a.challenge).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(await pkceChallenge(a.verifier)).toBe(a.challenge);
    expect(b.verifier).not.toBe(a.verifier);
  });
});

describe("the client in use", () => {
  it.each([
    [{}, { id: "", secret: "" }],
    [{ google_client_id: "   ", google_client_secret: "" }, { id: "", secret: "" }],
    [{ google_client_id: " mine.apps.googleusercontent.com " }, { id: "mine.apps.googleusercontent.com", secret: "" }],
    [{ google_client_id: "id", google_client_secret: " s " }, { id: "id", secret: "s" }],
  ])("%j gives %j (no built-in client in this build)", (settings, client) =>
    expect(googleClientCredentials(settings)).toEqual(client),
  );
});

it("the consent address has its parameters in a fixed order, state last", () => {
  const url = new URL(authorizationUrl("cid", "http://127.0.0.1:4242", "chal", "st"));
  expect(`${url.origin}${url.pathname}`).toBe("https://accounts.google.com/o/oauth2/v2/auth");
  expect([...url.searchParams]).toEqual([
    ["client_id", "cid"],
    ["redirect_uri", "http://127.0.0.1:4242"],
    ["response_type", "code"],
    ["scope", "https://www.googleapis.com/auth/calendar.events.readonly"],
    ["access_type", "offline"],
    ["prompt", "consent"],
    ["code_challenge", "chal"],
    ["code_challenge_method", "S256"],
    ["state", "st"],
  ]);
});

const T = Date.UTC(2026, 2, 4, 12, 0, 0);
const tokenRoute = (u: URL) => u.href === "https://oauth2.googleapis.com/token";
const formOf = (body: string) => [...new URLSearchParams(body)];

describe("access tokens", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(T);
    net.current.clear();
  });
  afterEach(() => vi.useRealTimers());

  it("expiry is 60 s before Google's, and 3,600 s when the answer has none", () => {
    expect(tokenExpiry(T, 3599)).toBe(String(T + 3_539_000));
    expect(tokenExpiry(T, undefined)).toBe(String(T + 3_540_000));
    expect(tokenExpiry(T, "soon")).toBe(String(T + 3_540_000));
  });

  it("uses the stored token until its expiry, then refreshes at the first use after", async () => {
    backend.current.reset({ google_refresh_token: "r1", google_access_token: "a1", google_token_expiry: tokenExpiry(T, 3599) });
    net.current.route(tokenRoute, () => json({ access_token: "a2", expires_in: 3599, refresh_token: "r-new" }));
    vi.setSystemTime(T + 3_538_999);
    expect(await googleAccessToken("cid", "sec")).toBe("a1");
    expect(net.current.requests).toHaveLength(0);

    vi.setSystemTime(T + 3_539_000);
    expect(await googleAccessToken("cid", "sec")).toBe("a2");
    expect(formOf(net.current.requests[0].body)).toEqual([
      ["client_id", "cid"],
      ["client_secret", "sec"],
      ["refresh_token", "r1"],
      ["grant_type", "refresh_token"],
    ]);
    expect(backend.current.writes).toEqual([
      ["google_access_token", "a2"],
      ["google_token_expiry", String(T + 3_539_000 + 3_539_000)],
    ]);
    expect(backend.current.settings.google_refresh_token).toBe("r1"); // a refresh token in the answer is not kept
  });

  it.each([
    ["missing", undefined],
    ["empty", ""],
    ["not a number", "tomorrow"],
  ])("an expiry that is %s refreshes on every use", async (_name, expiry) => {
    net.current.route(tokenRoute, () => json({ access_token: "fresh" }));
    for (let use = 1; use <= 2; use++) {
      const stored: Record<string, string> = { google_refresh_token: "r", google_access_token: "old" };
      if (expiry !== undefined) stored.google_token_expiry = expiry;
      backend.current.reset(stored);
      expect(await googleAccessToken("c", "s")).toBe("fresh");
      expect(net.current.requests).toHaveLength(use);
    }
  });

  it.each([
    ["a refusal", () => json({ error: "invalid_grant" }, 400)],
    ["an answer without a token", () => json({ token_type: "Bearer" })],
  ])("%s gives none and stores nothing", async (_name, answer) => {
    backend.current.reset({ google_refresh_token: "r" });
    net.current.route(tokenRoute, answer);
    expect(await googleAccessToken("c", "s")).toBeNull();
    expect(backend.current.writes).toEqual([]);
  });

  it("is none without a refresh token, with no request", async () => {
    backend.current.reset({ google_refresh_token: "", google_access_token: "a", google_token_expiry: String(T + 1e9) });
    expect(await googleAccessToken("c", "s")).toBeNull();
    expect(net.current.requests).toHaveLength(0);
  });

  it("fails when a success answer is not JSON", async () => {
    backend.current.reset({ google_refresh_token: "r" });
    net.current.route(tokenRoute, () => new Response("<html>", { status: 200 }));
    await expect(googleAccessToken("c", "s")).rejects.toThrow();
  });
});

// The sign-in against a fake core and fake Google.
type Answer = (m: { ok: unknown } | { err: string }) => void;
interface Core {
  waits: { state: string; port: number; answer: Answer }[];
  opened: string[];
  /** The opener's answers, when the test gives them (holdOpener). */
  opening: Answer[];
  sent: Message[];
}

/** Like the core, one listener slot: oauth_begin fills it, oauth_wait takes it, oauth_cancel empties it. */
function fakeCore({ holdOpener = false } = {}): Core {
  const core: Core = { waits: [], opened: [], opening: [], sent: [] };
  let port = 40000;
  let listening: number | null = null;
  const bridge = installFakeBridge((m) => {
    if (m.cmd === "oauth_begin") return { ok: (listening = ++port) };
    if (m.cmd === "opener:open_url") {
      core.opened.push(String(m.args.url));
      return holdOpener ? new Promise((answer) => core.opening.push(answer)) : { ok: null };
    }
    if (m.cmd === "oauth_wait") {
      const taken = listening;
      listening = null;
      if (taken === null) return { err: "no OAuth flow in progress" };
      return new Promise((answer) => core.waits.push({ state: String(m.args.state), port: taken, answer }));
    }
    if (m.cmd === "oauth_cancel") {
      listening = null;
      for (const w of core.waits.splice(0)) w.answer({ err: "cancelled" });
      return { ok: null };
    }
    return { err: `unexpected ${m.cmd}` };
  });
  core.sent = bridge.sent;
  return core;
}

// Connecting loads the opener's module on first use: a loaded machine may take a while.
const until = async (check: () => boolean) => {
  for (let waited = 0; waited < 10_000 && !check(); waited += 5) await new Promise((r) => setTimeout(r, 5));
  expect(check()).toBe(true);
};

const accountRoute = (u: URL) => u.pathname === "/calendar/v3/calendars/primary";

describe("connecting", () => {
  let core: Core;
  beforeEach(() => {
    backend.current.reset({ google_client_id: "mine", google_client_secret: "kept" });
    net.current.clear();
    core = fakeCore();
  });
  afterEach(async () => {
    await cancelGoogleConnect();
  });

  it("signs in, exchanges the code with the verifier and stores the tokens, then the account", async () => {
    net.current.route(tokenRoute, () => json({ access_token: "acc", refresh_token: "ref", expires_in: 3599 }));
    net.current.route(accountRoute, () => json({ id: "me@example.com" }));
    const done = connectGoogleCalendar("mine", "kept");
    await until(() => core.waits.length === 1);

    const consent = new URL(core.opened[0]);
    const state = consent.searchParams.get("state")!;
    expect(state).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(core.waits[0].state).toBe(state);
    expect(consent.searchParams.get("redirect_uri")).toBe("http://127.0.0.1:40001");
    core.waits[0].answer({ ok: "4/code" });
    expect(await done).toBe("me@example.com");

    const exchange = net.current.requests[0];
    expect(exchange.headers.get("content-type")).toBe("application/x-www-form-urlencoded");
    const form = formOf(exchange.body);
    expect(form.map(([k]) => k)).toEqual(["client_id", "client_secret", "code", "code_verifier", "grant_type", "redirect_uri"]);
    expect(Object.fromEntries(form)).toMatchObject({ client_id: "mine", client_secret: "kept", code: "4/code", grant_type: "authorization_code", redirect_uri: "http://127.0.0.1:40001" });
    expect(await pkceChallenge(Object.fromEntries(form).code_verifier)).toBe(consent.searchParams.get("code_challenge"));
    expect(net.current.requests[1].url).toBe("https://www.googleapis.com/calendar/v3/calendars/primary?fields=id");
    expect(net.current.requests[1].headers.get("authorization")).toBe("Bearer acc");
    expect(backend.current.writes.map(([k]) => k)).toEqual([
      "google_refresh_token", "google_access_token", "google_token_expiry", "google_account",
    ]);
    expect(backend.current.settings).toMatchObject({ google_refresh_token: "ref", google_access_token: "acc", google_account: "me@example.com" });
    expect(pendingGoogleConnect()).toBeNull();
  });

  it.each([
    [{ access_token: "a", error: "invalid_grant", error_description: "Bad Request" }, "Bad Request"],
    [{ access_token: "a", error: "invalid_grant" }, "invalid_grant"],
    [{ access_token: "a", refresh_token: "" }, "Token exchange failed"],
    [{ refresh_token: "r" }, "Token exchange failed"],
  ])("an exchange answer %j fails with %s and stores nothing", async (answer, message) => {
    net.current.route(tokenRoute, () => json(answer, 400));
    const done = connectGoogleCalendar("mine", "kept");
    await until(() => core.waits.length === 1);
    core.waits[0].answer({ ok: "code" });
    await expect(done).rejects.toThrow(message);
    expect(backend.current.writes).toEqual([]);
  });

  it("an exchange answer larger than its bound fails the connect and stores nothing", async () => {
    const pad = "ø".repeat(GOOGLE_ANSWER_LIMIT / 2); // fewer characters than the bound, more bytes
    net.current.route(tokenRoute, () => json({ access_token: "a", refresh_token: "r", pad }));
    net.current.route(accountRoute, () => json({ id: "cal" }));
    const done = connectGoogleCalendar("mine", "kept");
    await until(() => core.waits.length === 1);
    core.waits[0].answer({ ok: "code" });
    await expect(done).rejects.toThrow("Google's answer is larger than 1 MiB");
    expect(backend.current.writes).toEqual([]);
  });

  it.each([
    ["a refused read", () => json({ error: "forbidden" }, 403)],
    ["a read that cannot be made", () => Promise.reject(new TypeError("offline"))],
    ["an answer without id", () => json({})],
  ])("%s of the account still connects, with an empty account", async (_name, answer) => {
    net.current.route(tokenRoute, () => json({ access_token: "a", refresh_token: "r" }));
    net.current.route(accountRoute, answer);
    const done = connectGoogleCalendar("mine", "kept");
    await until(() => core.waits.length === 1);
    core.waits[0].answer({ ok: "code" });
    expect(await done).toBe("");
    expect(backend.current.settings.google_account).toBe("");
    expect(backend.current.settings.google_refresh_token).toBe("r");
  });

  it("passes the core's failure texts on unchanged", async () => {
    const done = connectGoogleCalendar("mine", "kept");
    await until(() => core.waits.length === 1);
    core.waits[0].answer({ err: "authorization denied: error=access_denied" });
    await expect(done).rejects.toBe("authorization denied: error=access_denied");
    expect(failureText(await done.catch((e) => e))).toBe("authorization denied: error=access_denied");
  });

  it("a second connect while one runs joins it: one browser window, one result", async () => {
    net.current.route(tokenRoute, () => json({ access_token: "a", refresh_token: "r" }));
    net.current.route(accountRoute, () => json({ id: "cal" }));
    const first = connectGoogleCalendar("mine", "kept");
    const second = connectGoogleCalendar("other", "args");
    expect(second).toBe(first);
    expect(pendingGoogleConnect()).toBe(first);
    await until(() => core.waits.length === 1);
    core.waits[0].answer({ ok: "c" });
    expect(await Promise.all([first, second])).toEqual(["cal", "cal"]);
    expect(core.opened).toHaveLength(1);
  });

  it("cancel lets a new flow start at once; the old flow's end leaves the new one alone", async () => {
    const old = connectGoogleCalendar("mine", "kept");
    await until(() => core.waits.length === 1);
    const oldWait = core.waits[0];
    core.waits.length = 0; // the old wait answers only when the test says so
    await cancelGoogleConnect();
    expect(pendingGoogleConnect()).toBeNull();
    expect(core.sent.filter((m) => m.cmd === "oauth_cancel")).toHaveLength(1);

    const fresh = connectGoogleCalendar("mine", "kept");
    expect(fresh).not.toBe(old);
    await until(() => core.waits.length === 1);
    oldWait.answer({ err: "cancelled" });
    await expect(old).rejects.toBe("cancelled");
    expect(pendingGoogleConnect()).toBe(fresh);
    expect(core.sent.filter((m) => m.cmd === "oauth_begin")).toHaveLength(2);
  });

  it("a flow cancelled while the browser opens stops there and leaves the new flow's listener alone", async () => {
    core = fakeCore({ holdOpener: true });
    net.current.route(tokenRoute, () => json({ access_token: "a", refresh_token: "r" }));
    net.current.route(accountRoute, () => json({ id: "cal" }));
    const old = connectGoogleCalendar("mine", "kept");
    await until(() => core.opening.length === 1);
    await cancelGoogleConnect();
    const fresh = connectGoogleCalendar("mine", "kept");
    await until(() => core.opening.length === 2);
    // The old opener answers after the new flow has its listener, before it waits.
    core.opening[0]({ ok: null });
    core.opening[1]({ ok: null });
    await until(() => core.waits.length > 0);
    const freshState = new URL(core.opened[1]).searchParams.get("state");
    expect(core.sent.filter((m) => m.cmd === "oauth_wait").map((m) => m.args.state)).toEqual([freshState]);
    expect(core.waits[0].port).toBe(40002);
    await expect(old).rejects.toBe("cancelled");
    core.waits[0].answer({ ok: "code" });
    expect(await fresh).toBe("cal");
    expect(core.sent.filter((m) => m.cmd === "oauth_cancel")).toHaveLength(1);
  });

  it("cancel outside the shell sends nothing and never fails", async () => {
    backend.current.reset({}, false);
    await expect(cancelGoogleConnect()).resolves.toBeUndefined();
    expect(core.sent).toEqual([]);
  });

  it("disconnect empties the four token settings in order and keeps the client", async () => {
    backend.current.reset({
      google_client_id: "mine", google_client_secret: "kept",
      google_refresh_token: "r", google_access_token: "a", google_token_expiry: "1", google_account: "me",
    });
    await disconnectGoogleCalendar();
    expect(backend.current.writes).toEqual([
      ["google_refresh_token", ""], ["google_access_token", ""], ["google_token_expiry", ""], ["google_account", ""],
    ]);
    expect(backend.current.settings).toMatchObject({ google_client_id: "mine", google_client_secret: "kept" });
    expect(net.current.requests).toEqual([]);
  });
});
