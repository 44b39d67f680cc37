// Analyze in the browser preview with a Claude key. The preview's own fetch calls the
// Messages API at its real address; Chromium resolves that host to the fake on
// 127.0.0.1, which answers over HTTPS with a throw-away certificate. So the answer
// streams as it would from the service, and the drafts show while it is written.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type BrowserContext, type Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Entry } from "../../ui/store/types";
import { anthropicError, anthropicStream } from "../fakes/anthropicWire";
import { startScriptedServer, type ScriptedServer } from "../fakes/scriptedServer";
import { selfSignedCertificate } from "../fakes/selfSignedCert";
import { CHROMIUM_ARGS } from "./support/browser";
import { DIST_DIR, requireBuilt } from "./support/paths";
import { serveStatic, type StaticServer } from "./support/staticServer";

const HOST = "api.anthropic.com";

let pages: StaticServer;
let fake: ScriptedServer;
let userDir: string;
let context: BrowserContext;
let page: Page;
const pageErrors: string[] = [];

const storedEntries = () => page.evaluate(() => JSON.parse(localStorage.getItem("pelmor.entries") ?? "[]") as Entry[]);

beforeAll(async () => {
  requireBuilt(join(DIST_DIR, "index.html"), "build the interface (npm run build)");
  pages = await serveStatic(DIST_DIR);
  fake = await startScriptedServer(0, selfSignedCertificate(HOST));
  userDir = await mkdtemp(join(tmpdir(), "pelmor-chromium-"));
  context = await chromium.launchPersistentContext(userDir, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [...CHROMIUM_ARGS, `--host-resolver-rules=MAP ${HOST}:443 ${new URL(fake.origin).host}`],
    ignoreHTTPSErrors: true,
    viewport: { width: 1100, height: 720 },
  });
  // A key left in storage is taken into the preview's memory on its first read.
  await context.addInitScript(() => {
    if (!localStorage.getItem("pelmor.settings")) {
      localStorage.setItem("pelmor.settings", JSON.stringify({ api_key: "sk-ant-preview", ai_model: "pelmor-ai" }));
    }
  });
  page = await context.newPage();
  page.on("pageerror", (e) => pageErrors.push(e.message));
  await page.goto(pages.url);
  await page.getByRole("heading", { name: "Today" }).waitFor();
});

afterAll(async () => {
  await context?.close();
  await fake?.close();
  await pages?.close();
  if (userDir) await rm(userDir, { recursive: true, force: true });
});

const draft = (project: string, description: string, sources: number[]) => ({
  project, client: "ACME", description, start: "09:00", end: "10:00", minutes: 45, billable: true, confidence: 0.85, sources,
});

describe("analysing the sample day with the language model in the browser preview", () => {
  it("shows drafts while the model writes, then stores them as the day's suggestions", async () => {
    const text = JSON.stringify({
      entries: [
        draft("ACME Portal", "Built the checkout flow.", [0, 1]),
        draft("Nordlys Brand Site", "Refined the landing page.", [2]),
        draft("Internal Admin", "Sorted the week's admin.", [3]),
      ],
    });
    fake.enqueue(anthropicStream(text, { deltaChars: 6, sliceBytes: 128, delayMs: 20 }));
    const analyze = page.getByRole("button", { name: "Analyze day" });
    await expect.poll(() => analyze.isEnabled()).toBe(true);
    await analyze.click();

    await page.getByText("Writing your entries…").waitFor();
    await page.getByText("Built the checkout flow.").waitFor();
    expect(fake.streamsFinished()).toBe(0);

    await page.getByTestId("entry-row").filter({ hasText: "Sorted the week's admin." }).waitFor();
    const entries = await storedEntries();
    expect(entries.map((e) => [e.project, e.source, e.status])).toEqual([
      ["ACME Portal", "ai", "suggested"],
      ["Nordlys Brand Site", "ai", "suggested"],
      ["Internal Admin", "ai", "suggested"],
    ]);
    expect(entries[0].evidence).toHaveLength(2);

    expect(fake.requests).toHaveLength(1);
    const [call] = fake.requests;
    expect(call.path).toBe("/v1/messages");
    expect(call.headers["x-api-key"]).toBe("sk-ant-preview");
    const body = JSON.parse(call.body) as { model: string; stream: boolean; messages: { content: { text: string }[] }[] };
    expect([body.model, body.stream]).toEqual(["claude-haiku-4-5", true]);
    const user = body.messages[0].content[0].text;
    expect(user).toContain("- ACME Portal (client: ");
    expect(user).toMatch(/\n\[0\] \d\d:\d\d–\d\d:\d\d \(\d+m\) /);
    expect(await page.getByText("Drafted with rules", { exact: false }).count()).toBe(0);
    expect(pageErrors).toEqual([]);
  });

  it("shows the service's error and keeps the stored drafts when the call fails", async () => {
    fake.enqueue(anthropicError(401, "authentication_error", "invalid x-api-key"));
    const before = await storedEntries();
    await page.getByRole("button", { name: "Re-analyze day" }).click();
    await page.getByText("Analysis failed: invalid x-api-key").waitFor();
    expect(await storedEntries()).toEqual(before);
  });
});
