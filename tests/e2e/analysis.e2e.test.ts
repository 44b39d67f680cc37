// Analyze in the browser preview with a Claude key: the page's own fetch calls the
// Messages API (answered here from the fake's wire format, since the preview always
// calls the real host), and the model's drafts become the day's suggestions.
import { join } from "node:path";
import type { Page, Route } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Entry } from "../../ui/store/types";
import { anthropicError, anthropicStream } from "../fakes/anthropicWire";
import type { StreamReply, JsonReply } from "../fakes/scriptedServer";
import { launchChromium, type Browser } from "./support/browser";
import { DIST_DIR, requireBuilt } from "./support/paths";
import { serveStatic, type StaticServer } from "./support/staticServer";

const MESSAGES = "https://api.anthropic.com/v1/messages";

let server: StaticServer;
let browser: Browser;
let page: Page;
const calls: { headers: Record<string, string>; body: Record<string, unknown> }[] = [];
const replies: (StreamReply | JsonReply)[] = [];

async function answer(route: Route): Promise<void> {
  const request = route.request();
  if (request.method() === "OPTIONS") {
    await route.fulfill({
      status: 204,
      headers: { "access-control-allow-origin": "*", "access-control-allow-headers": "*, x-api-key", "access-control-allow-methods": "POST" },
    });
    return;
  }
  calls.push({ headers: request.headers(), body: JSON.parse(request.postData() ?? "{}") as Record<string, unknown> });
  const reply = replies.shift();
  if (!reply) throw new Error("no scripted reply");
  const cors = { "access-control-allow-origin": "*" };
  if (reply.kind === "json") {
    await route.fulfill({ status: reply.status, headers: { ...cors, ...reply.headers }, contentType: "application/json", body: JSON.stringify(reply.body) });
  } else {
    await route.fulfill({ status: 200, headers: cors, contentType: "text/event-stream", body: reply.text });
  }
}

const storedEntries = () => page.evaluate(() => JSON.parse(localStorage.getItem("pelmor.entries") ?? "[]") as Entry[]);

beforeAll(async () => {
  requireBuilt(join(DIST_DIR, "index.html"), "build the interface (npm run build)");
  server = await serveStatic(DIST_DIR);
  browser = await launchChromium();
  // A key left in storage is taken into the preview's memory on the first read.
  await browser.context.addInitScript(() => {
    if (!localStorage.getItem("pelmor.settings")) {
      localStorage.setItem("pelmor.settings", JSON.stringify({ api_key: "sk-ant-preview", ai_model: "pelmor-ai" }));
    }
  });
  await browser.context.route(MESSAGES, answer);
  page = await browser.newPage();
  await page.goto(server.url);
  await page.getByRole("heading", { name: "Today" }).waitFor();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const draft = (project: string, description: string, sources: number[]) => ({
  project, client: "ACME", description, start: "09:00", end: "10:00", minutes: 45, billable: true, confidence: 0.85, sources,
});

describe("analysing the sample day with the language model in the browser preview", () => {
  it("stores the model's drafts as the day's suggestions", async () => {
    replies.push(anthropicStream(JSON.stringify({ entries: [
      draft("ACME Portal", "Built the checkout flow.", [0, 1]),
      draft("Internal Admin", "Sorted the week's admin.", [2]),
    ] })));
    const analyze = page.getByRole("button", { name: "Analyze day" });
    await expect.poll(() => analyze.isEnabled()).toBe(true);
    await analyze.click();
    await page.getByText("Built the checkout flow.").waitFor();
    await page.getByText("Sorted the week's admin.").waitFor();

    const entries = await storedEntries();
    expect(entries.map((e) => [e.project, e.source, e.status])).toEqual([
      ["ACME Portal", "ai", "suggested"],
      ["Internal Admin", "ai", "suggested"],
    ]);
    expect(entries[0].evidence).toHaveLength(2);
    expect(calls).toHaveLength(1);
    expect(calls[0].headers["x-api-key"]).toBe("sk-ant-preview");
    expect(calls[0].body).toMatchObject({ model: "claude-haiku-4-5", max_tokens: 16000, stream: true });
    const user = (calls[0].body.messages as { content: { text: string }[] }[])[0].content[0].text;
    expect(user).toContain("- ACME Portal (client: ");
    expect(user).toMatch(/\n\[0\] \d\d:\d\d–\d\d:\d\d \(\d+m\) /);
    expect(await page.getByText("Drafted with rules", { exact: false }).count()).toBe(0);
    expect(browser.pageErrors).toEqual([]);
  });

  it("shows the service's error and keeps the stored drafts when the call fails", async () => {
    replies.push(anthropicError(401, "authentication_error", "invalid x-api-key"));
    const before = await storedEntries();
    await page.getByRole("button", { name: "Re-analyze day" }).click();
    await page.getByText("Analysis failed: invalid x-api-key").waitFor();
    expect(await storedEntries()).toEqual(before);
  });
});
