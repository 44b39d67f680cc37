// A stand-in for Google's consent page, token endpoint and Calendar API on
// 127.0.0.1: the consent page redirects at once with a code and the flow's state,
// the token endpoint gives tokens only for that code with the PKCE verifier that
// matches the consent's challenge, and the calendar lists fixed events inside
// whatever day is asked for.
import { createHash } from "node:crypto";
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";

export const FAKE_CODE = "4/fake-code";
export const FAKE_ACCESS = "ya29.fake-access";
export const FAKE_REFRESH = "1//fake-refresh";
export const FAKE_ACCOUNT = "harness@example.com";
export const GOOGLE_FAKE_PORT = 8791;

export interface GoogleFake {
  origin: string;
  /** Every request as "METHOD path?query". */
  log: string[];
  /** The consent request's parameters, in order. */
  consent: [string, string][] | null;
  /** The code exchange's form fields, in order, and whether its verifier matched the challenge. */
  exchange: { form: [string, string][]; verified: boolean } | null;
  /** The query of each event listing, and whether it carried the access token. */
  listings: { query: URLSearchParams; bearer: boolean }[];
  close(): Promise<void>;
}

const base64Url = (bytes: Buffer) => bytes.toString("base64").replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");

function send(res: ServerResponse, status: number, body: unknown) {
  res.writeHead(status, { "Content-Type": "application/json" });
  res.end(JSON.stringify(body));
}

const readBody = (req: IncomingMessage) =>
  new Promise<string>((done, fail) => {
    let text = "";
    req.on("data", (c: Buffer) => (text += c.toString("utf8")));
    req.on("end", () => done(text));
    req.on("error", fail);
  });

/**
 * Events of the asked day, hours counted from its start: two meetings that show,
 * and a cancelled and an all-day event that must not.
 */
function dayEvents(timeMin: string) {
  const start = Date.parse(timeMin);
  const at = (hours: number) => new Date(start + hours * 3_600_000).toISOString();
  const date = new Date(start + 12 * 3_600_000).toISOString().slice(0, 10);
  return [
    { summary: "Design review", status: "confirmed", start: { dateTime: at(10) }, end: { dateTime: at(11) } },
    { summary: "Called off", status: "cancelled", start: { dateTime: at(12) }, end: { dateTime: at(13) } },
    { summary: "Company holiday", status: "confirmed", start: { date }, end: { date } },
    { summary: "1:1 with Kari", status: "confirmed", start: { dateTime: at(14.5) }, end: { dateTime: at(15) } },
  ];
}

export async function startGoogleFake(port = GOOGLE_FAKE_PORT): Promise<GoogleFake> {
  const fake: GoogleFake = { origin: `http://127.0.0.1:${port}`, log: [], consent: null, exchange: null, listings: [], close: async () => {} };
  const server = createServer(async (req, res) => {
    const url = new URL(req.url ?? "/", fake.origin);
    fake.log.push(`${req.method} ${url.pathname}${url.search}`);
    const bearer = req.headers.authorization === `Bearer ${FAKE_ACCESS}`;
    if (url.pathname === "/o/oauth2/v2/auth") {
      fake.consent = [...url.searchParams];
      const back = new URL(`${url.searchParams.get("redirect_uri")}/`);
      back.searchParams.set("code", FAKE_CODE);
      back.searchParams.set("state", url.searchParams.get("state") ?? "");
      back.searchParams.set("scope", url.searchParams.get("scope") ?? "");
      res.writeHead(302, { Location: back.href });
      return res.end();
    }
    if (url.pathname === "/token" && req.method === "POST") {
      const form = [...new URLSearchParams(await readBody(req))];
      const field = Object.fromEntries(form);
      const challenge = new URLSearchParams(fake.consent ?? []).get("code_challenge");
      const verified = base64Url(createHash("sha256").update(field.code_verifier ?? "").digest()) === challenge;
      fake.exchange = { form, verified };
      if (field.grant_type !== "authorization_code" || field.code !== FAKE_CODE || !verified) {
        return send(res, 400, { error: "invalid_grant", error_description: "Bad code or verifier" });
      }
      return send(res, 200, { access_token: FAKE_ACCESS, refresh_token: FAKE_REFRESH, expires_in: 3599 });
    }
    if (url.pathname === "/calendar/v3/calendars/primary" && bearer) return send(res, 200, { id: FAKE_ACCOUNT });
    if (url.pathname === "/calendar/v3/calendars/primary/events") {
      fake.listings.push({ query: url.searchParams, bearer });
      if (bearer) return send(res, 200, { items: dayEvents(url.searchParams.get("timeMin") ?? "") });
    }
    send(res, bearer ? 404 : 401, { error: "not here" });
  });
  await new Promise<void>((done, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", done);
  });
  fake.close = () => new Promise((done) => server.close(() => done()));
  return fake;
}
