// Synthetic days for the benchmarks.
import type { SpanLike } from "../../ui/capture/blocks";

const APPS = ["Code", "Google Chrome", "Slack", "Terminal", "Mail", "Figma"];

/** A typical day: 1,500 spans of a few minutes' work switching between applications. */
export function typicalDay(count = 1500): SpanLike[] {
  const spans: SpanLike[] = [];
  let t = 1_700_000_000;
  for (let i = 0; i < count; i++) {
    const app = APPS[(i * 7) % APPS.length]!;
    const length = 5 + ((i * 37) % 60);
    spans.push({ start_ts: t, end_ts: t + length, app, title: `${app} window ${i % 40}`, idle: i % 97 === 0 });
    t += length + (i % 11 === 0 ? 30 : 0);
  }
  return spans;
}

/** The worst case: one 5-second span per tick for a whole day, the title changing every tick. */
export function worstDay(count = 17_280): SpanLike[] {
  const spans: SpanLike[] = [];
  const start = 1_700_000_000;
  for (let i = 0; i < count; i++) {
    spans.push({
      start_ts: start + i * 5,
      end_ts: start + i * 5 + 5,
      app: i % 50 < 45 ? "Google Chrome" : "Slack",
      title: `Tab ${i} — youtube feed`,
      idle: false,
    });
  }
  return spans;
}
