// buildBlocks written plainly, one pass per rule and a list search per title:
// the form the optimised one in blocks.ts is held to by its tests.
import { addTitle, BLIP_SECS, FRAGMENT_SECS, MERGE_GAP_SECS, type Block, type SpanLike } from "../../../../ui/capture/blocks";
import { categorize } from "../../../../ui/capture/categories";

const OTHER_PLACEHOLDER = categorize("", "");

function newBlock(start: number, end: number, app: string, idle: boolean): Block {
  return { start_ts: start, end_ts: end, seconds: 0, app, idle, category: OTHER_PLACEHOLDER, titles: [] };
}

/** Joins block b into a: later end, seconds summed, titles added. */
function join(a: Block, b: Block): void {
  a.end_ts = Math.max(a.end_ts, b.end_ts);
  a.seconds += b.seconds;
  for (const t of b.titles) addTitle(a, t.title, t.seconds);
}

const sameRun = (a: Block, b: { app: string; idle: boolean; start_ts: number }): boolean =>
  a.app === b.app && a.idle === b.idle && b.start_ts - a.end_ts <= MERGE_GAP_SECS;

function mergePass(spans: readonly SpanLike[]): Block[] {
  const blocks: Block[] = [];
  for (const span of [...spans].sort((a, b) => a.start_ts - b.start_ts)) {
    const length = Math.max(0, span.end_ts - span.start_ts);
    if (length === 0) continue;
    const last = blocks[blocks.length - 1];
    if (last && sameRun(last, span)) {
      last.end_ts = Math.max(last.end_ts, span.end_ts);
      last.seconds += length;
      addTitle(last, span.title, length);
    } else {
      const block = newBlock(span.start_ts, span.end_ts, span.app, span.idle);
      block.seconds = length;
      addTitle(block, span.title, length);
      blocks.push(block);
    }
  }
  return blocks;
}

function blipPass(merged: Block[]): Block[] {
  const out: Block[] = [];
  merged.forEach((block, i) => {
    const prev = out[out.length - 1];
    const next = merged[i + 1];
    const isBlip =
      block.seconds < BLIP_SECS &&
      !block.idle &&
      prev !== undefined &&
      !prev.idle &&
      next !== undefined &&
      !next.idle &&
      prev.app === next.app &&
      block.app !== prev.app;
    if (isBlip) {
      // The blip's own end, not the later of the two.
      prev.end_ts = block.end_ts;
      prev.seconds += block.seconds;
      for (const t of block.titles) addTitle(prev, t.title, t.seconds);
    } else if (prev && sameRun(prev, block)) {
      join(prev, block);
    } else {
      out.push(block);
    }
  });
  return out;
}

/** One mixed block for a cluster of two or more short blocks. */
function mixedBlock(cluster: Block[]): Block {
  // The application with the most seconds; on a tie the one seen first.
  const total = (app: string) => cluster.filter((b) => b.app === app).reduce((sum, b) => sum + b.seconds, 0);
  const app = [...new Set(cluster.map((b) => b.app))].reduce((best, a) => (total(a) > total(best) ? a : best));
  const first = cluster[0]!;
  const last = cluster[cluster.length - 1]!;
  const mixed = newBlock(first.start_ts, last.end_ts, app, false);
  for (const b of cluster) {
    mixed.seconds += b.seconds;
    for (const t of b.titles) addTitle(mixed, b.app === app ? t.title : `${b.app} \u2014 ${t.title}`, t.seconds);
  }
  return mixed;
}

// Clusters are runs of short, close, active blocks; a run of one stays as it is.
function fragmentPass(blocks: Block[]): Block[] {
  const short = (b: Block) => !b.idle && b.seconds < FRAGMENT_SECS;
  const out: Block[] = [];
  let i = 0;
  while (i < blocks.length) {
    if (!short(blocks[i]!)) {
      out.push(blocks[i++]!);
      continue;
    }
    let j = i + 1;
    while (j < blocks.length && short(blocks[j]!) && blocks[j]!.start_ts - blocks[j - 1]!.end_ts <= MERGE_GAP_SECS) j++;
    out.push(j - i === 1 ? blocks[i]! : mixedBlock(blocks.slice(i, j)));
    // A short block too far from the run ends it and stands alone; the next one may start a run.
    if (j < blocks.length && short(blocks[j]!)) out.push(blocks[j++]!);
    i = j;
  }
  return out;
}

function finish(block: Block): Block {
  // Array sort is stable: titles with equal seconds keep their order.
  if (block.titles.length > 1) block.titles = [...block.titles].sort((a, b) => b.seconds - a.seconds);
  block.category = categorize(block.app, block.titles[0]?.title ?? "");
  return block;
}

/** buildBlocks as the rules read, one step at a time. */
export function referenceBlocks(spans: readonly SpanLike[]): Block[] {
  return fragmentPass(blipPass(mergePass(spans))).map(finish);
}

