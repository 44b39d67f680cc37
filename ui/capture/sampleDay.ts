// A made-up but realistic working day for the empty state and the browser preview.
import { dayBounds } from "../kit/format";
import type { Project, SpanInput } from "../store/types";

const STAGING_HOST = "nordlys-staging.vercel.app";
const EMAIL = "marit.holm@fastmail.no";
/** The video-call client's process name; the application rules place it in meetings. */
const CALL_APP = "zoom.us";

export const SAMPLE_PROJECTS: readonly Project[] = [
  {
    id: null,
    name: "ACME Portal",
    client: "ACME AS",
    color: "#8b96ff",
    keywords: "acme-portal, acme, checkout, stripe, portal, linear",
    billable: true,
    min_minutes: 30,
    rate: 1450,
  },
  {
    id: null,
    name: "Nordlys Brand Site",
    client: "Nordlys Studio",
    color: "#f58ab8",
    keywords: `nordlys, brand, homepage, ${STAGING_HOST.split(".").slice(0, 2).join(".")}`,
    billable: true,
    min_minutes: 30,
    rate: 1250,
  },
  {
    id: null,
    name: "Internal Admin",
    client: "",
    color: "#8fce9f",
    keywords: "tripletex, invoice, faktura, timesheet",
    billable: false,
    min_minutes: 0,
    rate: 0,
  },
];

export interface SampleActivity {
  /** Minutes after 08:30 local time. */
  at: number;
  minutes: number;
  app: string;
  titles: string[];
  idle?: true;
}

export const SAMPLE_ACTIVITIES: readonly SampleActivity[] = [
  { at: 2, minutes: 11, app: "Mail", titles: [`Inbox — ${EMAIL}`, "Re: ACME sprint scope"] },
  { at: 13, minutes: 6, app: "Slack", titles: ["#acme-portal — ACME AS", "DM — Tuva Strand"] },
  { at: 19, minutes: 9, app: "Google Chrome", titles: ["Sprint 14 — Linear — acme-portal", "Checkout revamp — Linear"] },
  { at: 30, minutes: 14, app: CALL_APP, titles: ["Daily standup — ACME"] },
  {
    at: 46,
    minutes: 52,
    app: "Code",
    titles: ["checkout.ts — acme-portal", "cart-store.ts — acme-portal", "checkout.test.ts — acme-portal"],
  },
  {
    at: 99,
    minutes: 7,
    app: "Google Chrome",
    titles: ["Stripe API Reference — Payment Intents", "Handling webhooks — Stripe Docs"],
  },
  { at: 106, minutes: 31, app: "Code", titles: ["stripe-webhook.ts — acme-portal", "checkout.ts — acme-portal"] },
  { at: 138, minutes: 5, app: "Slack", titles: ["#acme-portal — ACME AS"] },
  { at: 143, minutes: 24, app: "Terminal", titles: ["npm test — acme-portal", "git — acme-portal"] },
  { at: 168, minutes: 12, app: "Google Chrome", titles: ["Pull request #214 · acme/acme-portal — GitHub"] },
  { at: 185, minutes: 38, app: "Away", titles: [], idle: true },
  { at: 225, minutes: 47, app: "Figma", titles: ["Homepage v3 — Nordlys brand", "Components — Nordlys brand"] },
  { at: 273, minutes: 8, app: "Slack", titles: ["DM — Ida Lunde (Nordlys)"] },
  { at: 282, minutes: 14, app: "Google Chrome", titles: [`${STAGING_HOST} — Home`, "Fonts in use — Nordlys moodboard"] },
  { at: 298, minutes: 26, app: CALL_APP, titles: ["ACME weekly sync"] },
  {
    at: 326,
    minutes: 63,
    app: "Code",
    titles: ["checkout.ts — acme-portal", "OrderSummary.tsx — acme-portal", "cart-store.ts — acme-portal"],
  },
  { at: 390, minutes: 9, app: "Google Chrome", titles: ["localhost:3000/checkout — acme-portal"] },
  { at: 400, minutes: 16, app: "Google Chrome", titles: ["Ny faktura — Tripletex", "Timeføring — Tripletex"] },
  { at: 417, minutes: 10, app: "Mail", titles: ["Invoice #2024-081 — Nordlys Studio", `Inbox — ${EMAIL}`] },
];

/** The published mulberry32 generator: numbers in [0, 1) from a 32-bit seed. */
export function mulberry32(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    const t = state;
    let e = Math.imul(t ^ (t >>> 15), t | 1);
    e = (e + Math.imul(e ^ (e >>> 7), e | 61)) ^ e;
    return ((e ^ (e >>> 14)) >>> 0) / 4294967296;
  };
}

const roundHalfUp = (x: number): number => Math.floor(x + 0.5);

/** The spans of the sample day on a date; the same date always gives the same spans. */
export function sampleDaySpans(dateKey: string): SpanInput[] {
  const base = dayBounds(dateKey).start + 8.5 * 3600;
  const random = mulberry32(42);
  const spans: SpanInput[] = [];
  for (const activity of SAMPLE_ACTIVITIES) {
    const start = base + activity.at * 60;
    const end = start + activity.minutes * 60;
    if (activity.idle || activity.titles.length === 0) {
      spans.push({ start_ts: start, end_ts: end, app: activity.app, title: "", idle: activity.idle === true });
      continue;
    }
    let position = start;
    let titleIndex = 0;
    while (position < end - 30) {
      const length = Math.min(end - position, (2 + 6 * random()) * 60);
      spans.push({
        start_ts: roundHalfUp(position),
        end_ts: roundHalfUp(position + length),
        app: activity.app,
        title: activity.titles[titleIndex % activity.titles.length]!,
        idle: false,
      });
      position += length;
      titleIndex += 1;
    }
  }
  return spans;
}
