// buildBlocks + markPersonal on a typical day (target ≤ 3 ms) and on a worst-case day
// (target ≤ 20 ms). Prints the median and the slowest of many runs; asserts nothing.
import { buildBlocks, markPersonal, type SpanLike } from "../../ui/capture/blocks";
import { SETTING_DEFAULTS } from "../../ui/store/settings";
import { typicalDay, worstDay } from "./days";

const keywords = SETTING_DEFAULTS.personal_keywords!;

function measure(name: string, spans: SpanLike[], targetMs: number, runs = 200): void {
  for (let i = 0; i < 20; i++) markPersonal(buildBlocks(spans), keywords);
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    markPersonal(buildBlocks(spans), keywords);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(runs / 2)]!;
  const p95 = times[Math.floor(runs * 0.95)]!;
  const verdict = median <= targetMs ? "within" : "OVER";
  console.log(`${name.padEnd(44)} median ${median.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms (${verdict} ${targetMs} ms)`);
}

measure("blocks: typical day, 1,500 spans", typicalDay(), 3);
measure("blocks: worst-case day, 17,280 spans", worstDay(), 20, 50);
