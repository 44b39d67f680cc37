import { afterEach, expect, it, vi } from "vitest";

const { live, shellFetch } = vi.hoisted(() => ({ live: { value: false }, shellFetch: vi.fn() }));
vi.mock("../kit/ipcBackend", () => ({
  backend: {
    get live() {
      return live.value;
    },
  },
}));
vi.mock("../api/http", () => ({ fetch: shellFetch }));

import { resolveFetch } from "./resolveFetch";

afterEach(() => vi.unstubAllGlobals());

it.each([
  [true, "the shell's HTTP client"],
  [false, "the page's own fetch"],
])("live %s requests through %s", async (isLive) => {
  live.value = isLive;
  const pageFetch = vi.fn(async () => new Response("page"));
  vi.stubGlobal("fetch", pageFetch);
  shellFetch.mockResolvedValue(new Response("shell"));
  const answer = await resolveFetch(5000)("https://calendar.google.com/x.ics", { headers: { Accept: "text/calendar" } });
  expect(await answer.text()).toBe(isLive ? "shell" : "page");
  const [url, init] = (isLive ? shellFetch : pageFetch).mock.calls[0] as unknown as [string, RequestInit];
  expect(url).toBe("https://calendar.google.com/x.ics");
  expect(init.headers).toEqual({ Accept: "text/calendar" });
  // The shell ends the transfer at the caller's bound; a page's fetch has none to take.
  if (isLive) expect(init).toMatchObject({ maxBytes: 5000 });
});
