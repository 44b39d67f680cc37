// Timing for the interface benchmarks, the same in Node and in the real window's
// engine. WebKit rounds performance.now() coarsely, so calls are timed in
// batches of at least BATCH_MS and each batch gives the mean of its calls; the
// minimum, the median and the 95th percentile are over those batch means, of at
// least MIN_BATCHES batches, so that a fast call's median is not the middle of
// four numbers.

const BATCH_MS = 50;
const MIN_BATCHES = 30;

export interface Figures {
  /** The fastest batch: on a loaded machine, the closest to the engine's own cost. */
  min: number;
  median: number;
  p95: number;
}

/** Times fn (after warm-up calls) over at least `runs` calls and prints one line beside the goal. */
export async function measure(
  name: string,
  fn: () => unknown,
  goalMs: number,
  runs = 200,
): Promise<Figures> {
  for (let i = 0; i < Math.min(20, runs); i++) await fn();
  const batch = await batchSize(fn);
  const means: number[] = [];
  for (let done = 0; done < runs || means.length < MIN_BATCHES; done += batch) {
    const start = performance.now();
    for (let i = 0; i < batch; i++) await fn();
    means.push((performance.now() - start) / batch);
  }
  means.sort((a, b) => a - b);
  const figures = {
    min: means[0]!,
    median: means[Math.floor(means.length / 2)]!,
    p95: means[Math.floor(means.length * 0.95)]!,
  };
  const verdict = figures.median <= goalMs ? "within" : "OVER";
  console.log(
    `${name.padEnd(44)} min ${figures.min.toFixed(2)} ms, median ${figures.median.toFixed(2)} ms, ` +
      `p95 ${figures.p95.toFixed(2)} ms (${verdict} ${goalMs} ms)`,
  );
  return figures;
}

/** Calls per batch: enough that one batch lasts BATCH_MS. */
async function batchSize(fn: () => unknown): Promise<number> {
  let calls = 0;
  const start = performance.now();
  while (performance.now() - start < BATCH_MS) {
    await fn();
    calls++;
  }
  return Math.max(1, calls);
}
