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
  const answer = await resolveFetch()("https://calendar.google.com/x.ics");
  expect(await answer.text()).toBe(isLive ? "shell" : "page");
  expect((isLive ? shellFetch : pageFetch).mock.calls[0][0]).toBe("https://calendar.google.com/x.ics");
});
