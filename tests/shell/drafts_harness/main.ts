// A test page for the real web view: drafts a small day with the language model
// through the shell's fetch, against the fake service on 127.0.0.1:8791, and
// reports every partial draft and the outcome to the test program. Then it reads
// a body many times the shell's window, whole and past a bound.
import { fetch } from "../../../ui/api/http";
import { draftWithAi } from "../../../ui/drafts/aiDrafts";
import type { Entry } from "../../../ui/store/types";

interface ReportHandler {
  postMessage(message: string): void;
}
declare global {
  interface Window {
    webkit: { messageHandlers: { report: ReportHandler } };
  }
}

export type HarnessReport =
  | { partial: string[] }
  | { done: string[] }
  | { error: string }
  | { bodies: { whole: number; bounded: string } };

const report = (message: HarnessReport) => window.webkit.messageHandlers.report.postMessage(JSON.stringify(message));
const names = (entries: Entry[]) => entries.map((e) => e.project);
const at = (h: number, m: number) => new Date(2026, 11, 14, h, m).getTime() / 1000;
const fake = "http://127.0.0.1:8791";

async function readBodies(): Promise<HarnessReport> {
  const whole = await (await fetch(`${fake}/big`)).arrayBuffer();
  const bounded = await fetch(`${fake}/big`, { maxBytes: 1024 * 1024 })
    .then((response) => response.arrayBuffer())
    // WebKit hands a failed stream to arrayBuffer() as a TypeError with its text.
    .then((bytes) => `read ${bytes.byteLength}`, (error: unknown) => (error instanceof Error ? error.message : String(error)));
  return { bodies: { whole: whole.byteLength, bounded } };
}

draftWithAi(
  {
    apiKey: "sk-ant-harness",
    gatewayKey: "",
    model: "pelmor-ai",
    blocks: [
      { start_ts: at(9, 0), end_ts: at(9, 40), seconds: 2400, app: "Code", idle: false, titles: [{ title: "acme api", seconds: 2400 }] },
      { start_ts: at(10, 0), end_ts: at(10, 20), seconds: 1200, app: "Mail", idle: false, titles: [] },
    ],
    projects: [
      { id: 1, name: "ACME", client: "Acme AS", color: "#fff", keywords: "acme", billable: true, min_minutes: 0, rate: 0 },
    ],
    date: "2026-12-14",
    rounding: 6,
    onPartial: (entries) => report({ partial: names(entries) }),
  },
  { fetch, endpoints: { gateway: `${fake}/v4/ai`, anthropic: `${fake}/v1` }, locale: "en-GB" },
).then(
  (entries) => {
    report({ done: names(entries) });
    void readBodies().then(report, (error: unknown) => report({ error: String(error) }));
  },
  (error: unknown) => report({ error: error instanceof Error ? error.message : String(error) }),
);
