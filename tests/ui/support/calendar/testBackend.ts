// Test helper: the settings part of a backend, in memory, recording every write in order.
import type { SettingsMap } from "../../../../ui/store/types";

export interface SettingsBackend {
  live: boolean;
  settings: SettingsMap;
  writes: [string, string][];
  getSettings(): Promise<SettingsMap>;
  setSetting(key: string, value: string): Promise<void>;
  reset(settings?: SettingsMap, live?: boolean): void;
}

export function settingsBackend(): SettingsBackend {
  const b: SettingsBackend = {
    live: true,
    settings: {},
    writes: [],
    getSettings: async () => ({ ...b.settings }),
    setSetting: async (key, value) => {
      b.writes.push([key, value]);
      b.settings[key] = value;
    },
    reset(settings = {}, live = true) {
      b.settings = { ...settings };
      b.writes = [];
      b.live = live;
    },
  };
  return b;
}

/** A scripted fetch: each request goes to the first route whose test matches its URL. */
export interface FakeFetch {
  fetch: typeof fetch;
  requests: { url: string; method: string; headers: Headers; body: string }[];
  route(match: (url: URL) => boolean, answer: (req: Request) => Response | Promise<Response>): void;
  clear(): void;
}

export function fakeFetch(): FakeFetch {
  let routes: { match: (url: URL) => boolean; answer: (req: Request) => Response | Promise<Response> }[] = [];
  const f: FakeFetch = {
    requests: [],
    fetch: async (input, init) => {
      const req = new Request(input, init);
      f.requests.push({ url: req.url, method: req.method, headers: req.headers, body: await req.clone().text() });
      const route = routes.find((r) => r.match(new URL(req.url)));
      if (!route) throw new TypeError(`no route for ${req.url}`);
      return route.answer(req);
    },
    route: (match, answer) => void routes.push({ match, answer }),
    clear: () => {
      routes = [];
      f.requests = [];
    },
  };
  return f;
}

export const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });

export { deferred } from "../store/testFixtures";

// One of each per test file; the file's mocks of "../../../../ui/kit/ipcBackend" and
// "../../../../ui/calendar/resolveFetch" hand these out.
export const testSettings = settingsBackend();
export const testNet = fakeFetch();
export const backendModule = { backend: testSettings };
export const resolveFetchModule = { resolveFetch: () => testNet.fetch };
