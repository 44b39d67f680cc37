// A page module for the activity end-to-end test: renders the timeline and the
// application breakdown of a day in the browser and reports how long that took.
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { buildBlocks, type SpanLike } from "../../ui/capture/blocks";
import { sampleDaySpans } from "../../ui/capture/sampleDay";
import { Timeline } from "../../ui/capture/Timeline";
import { AppBreakdown } from "../../ui/capture/AppBreakdown";
import { dayBounds, todayKey } from "../../ui/kit/format";

export interface RenderReport {
  spans: number;
  blocks: number;
  drawnBlocks: number;
  breakdownRows: number;
  buildMs: number;
  renderMs: number;
}

const SAMPLE_SECONDS = 5;
/** Spans per run of one application: long enough that no run is a fragment. */
const RUN_SPANS = 31;
const APPS = ["Code", "Google Chrome", "Slack"];

/** A whole day sampled every 5 s (17,280 spans), every span with a title of its own. */
function worstCaseSpans(date: string): SpanLike[] {
  const { start } = dayBounds(date);
  const count = 86_400 / SAMPLE_SECONDS;
  return Array.from({ length: count }, (_, i) => ({
    start_ts: start + i * SAMPLE_SECONDS,
    end_ts: start + (i + 1) * SAMPLE_SECONDS,
    app: APPS[Math.floor(i / RUN_SPANS) % APPS.length]!,
    title: `window ${i}`,
    idle: false,
  }));
}

let mounted: Root[] = [];

function renderDay(kind: "sample" | "worst"): RenderReport {
  const date = todayKey();
  const spans = kind === "sample" ? sampleDaySpans(date) : worstCaseSpans(date);
  const t0 = performance.now();
  const blocks = buildBlocks(spans);
  const t1 = performance.now();

  for (const root of mounted) root.unmount();
  const host = document.getElementById("host")!;
  host.replaceChildren();
  const timeline = document.createElement("section");
  timeline.setAttribute("data-timeline", "");
  timeline.style.cssText = "height: 600px; width: 340px; overflow: auto; position: relative";
  const list = document.createElement("section");
  host.append(timeline, list);
  mounted = [createRoot(timeline), createRoot(list)];
  flushSync(() => {
    mounted[0]!.render(<Timeline blocks={blocks} date={date} now={Date.now() / 1000} />);
    mounted[1]!.render(<AppBreakdown blocks={blocks} />);
  });
  void host.offsetHeight; // include style and layout in the measurement
  const t2 = performance.now();

  return {
    spans: spans.length,
    blocks: blocks.length,
    drawnBlocks: timeline.querySelectorAll('[data-testid="timeline-block"]').length,
    breakdownRows: list.querySelectorAll("button[aria-expanded]").length,
    buildMs: t1 - t0,
    renderMs: t2 - t1,
  };
}

declare global {
  interface Window {
    renderDay: typeof renderDay;
  }
}
window.renderDay = renderDay;
