// A day's spans become blocks: runs of one application with the window titles seen
// in it. Pure functions; the input spans are never changed.
//
//   spans:  [Code][Code]  gap<=90  [Code]   -> one Code block (merge)
//           [Code][Slack 20s][Code]         -> one Code block (blip swallowed)
//           [Mail 60s][Slack 40s][Chrome 80s] close together -> one mixed block
import type { Category } from "./categories";
import { categorize } from "./categories";

export type { Category } from "./categories";

export interface BlockTitle {
  /** Trimmed, never empty; distinct by exact text. */
  title: string;
  seconds: number;
}

export interface Block {
  start_ts: number;
  end_ts: number;
  /** Summed span lengths: gaps inside the block do not count. */
  seconds: number;
  /** For a mixed block, the application with the most seconds. */
  app: string;
  idle: boolean;
  category: Category;
  /** Most seconds first. */
  titles: BlockTitle[];
  /** Present (true) only on blocks that markPersonal marked. */
  personal?: true;
}

/** What buildBlocks reads of a span (Span and SpanInput both fit). */
export interface SpanLike {
  start_ts: number;
  end_ts: number;
  app: string;
  title: string;
  idle: boolean;
}

export const MERGE_GAP_SECS = 90;
export const BLIP_SECS = 30;
export const FRAGMENT_SECS = 150;

/**
 * Title lookup for blocks with many titles, so that a day whose title changes every
 * tick stays linear; short title lists are searched directly, which is cheaper.
 */
const titleIndex = new WeakMap<Block, Map<string, BlockTitle>>();
const INDEX_FROM = 16;

function findTitle(block: Block, text: string): BlockTitle | undefined {
  const titles = block.titles;
  if (titles.length < INDEX_FROM) {
    for (const t of titles) if (t.title === text) return t;
    return undefined;
  }
  let index = titleIndex.get(block);
  if (!index || index.size !== titles.length) {
    index = new Map(titles.map((t) => [t.title, t]));
    titleIndex.set(block, index);
  }
  return index.get(text);
}

/** Adds seconds to the block's title (trimmed); an empty title adds nothing. */
export function addTitle(block: Block, title: string, seconds: number): void {
  const text = title.trim();
  if (text === "") return;
  const existing = findTitle(block, text);
  if (existing) {
    existing.seconds += seconds;
    return;
  }
  const added = { title: text, seconds };
  block.titles.push(added);
  titleIndex.get(block)?.set(text, added);
}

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

/** Spans by start, equal starts in given order; the day's spans usually arrive sorted already. */
function byStart(spans: readonly SpanLike[]): readonly SpanLike[] {
  let sorted = true;
  for (let i = 1; i < spans.length && sorted; i++) sorted = spans[i - 1]!.start_ts <= spans[i]!.start_ts;
  return sorted ? spans : [...spans].sort((a, b) => a.start_ts - b.start_ts);
}

function mergePass(spans: readonly SpanLike[]): Block[] {
  const blocks: Block[] = [];
  for (const span of byStart(spans)) {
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
  const perApp = new Map<string, number>();
  for (const b of cluster) perApp.set(b.app, (perApp.get(b.app) ?? 0) + b.seconds);
  let app = cluster[0]!.app;
  let most = -Infinity;
  for (const [name, seconds] of perApp) {
    if (seconds > most) {
      app = name;
      most = seconds;
    }
  }
  const first = cluster[0]!;
  const last = cluster[cluster.length - 1]!;
  const mixed = newBlock(first.start_ts, last.end_ts, app, false);
  for (const b of cluster) {
    mixed.seconds += b.seconds;
    for (const t of b.titles) addTitle(mixed, b.app === app ? t.title : `${b.app} \u2014 ${t.title}`, t.seconds);
  }
  return mixed;
}

function fragmentPass(blocks: Block[]): Block[] {
  const out: Block[] = [];
  let cluster: Block[] = [];
  const close = () => {
    if (cluster.length === 1) out.push(cluster[0]!);
    else if (cluster.length > 1) out.push(mixedBlock(cluster));
    cluster = [];
  };
  for (const block of blocks) {
    const tail = cluster[cluster.length - 1];
    const joins =
      !block.idle && block.seconds < FRAGMENT_SECS && (!tail || block.start_ts - tail.end_ts <= MERGE_GAP_SECS);
    if (joins) {
      cluster.push(block);
    } else {
      close();
      out.push(block);
    }
  }
  close();
  return out;
}

function finish(block: Block): Block {
  // Array sort is stable: titles with equal seconds keep their order.
  if (block.titles.length > 1) block.titles = [...block.titles].sort((a, b) => b.seconds - a.seconds);
  block.category = categorize(block.app, block.titles[0]?.title ?? "");
  return block;
}

/** The blocks of a list of spans, ordered by start; linear in the number of spans. */
export function buildBlocks(spans: readonly SpanLike[]): Block[] {
  return fragmentPass(blipPass(mergePass(spans))).map(finish);
}

/** Keywords of a comma-separated text: trimmed, lower-cased, at least 2 characters. */
function keywordsOf(text: string): string[] {
  return text
    .split(",")
    .map((k) => k.trim().toLowerCase())
    .filter((k) => k.length >= 2);
}

function isPersonal(block: Block, keywords: string[]): boolean {
  const app = block.app;
  const short = `${app} ${block.titles[0]?.title ?? ""}`.toLowerCase();
  if (keywords.some((k) => short.includes(k))) return true;
  if (block.titles.length > 2) return false;
  const long = `${app} ${block.titles.map((t) => t.title).join(" ")}`.toLowerCase();
  return keywords.some((k) => long.includes(k));
}

/**
 * Marks private activity: marked blocks are replaced by copies with personal set;
 * with no usable keyword the very list given comes back.
 */
export function markPersonal(blocks: Block[], keywordText: string): Block[] {
  const keywords = keywordsOf(keywordText);
  if (keywords.length === 0) return blocks;
  return blocks.map((b) => (!b.idle && isPersonal(b, keywords) ? { ...b, personal: true as const } : b));
}

const sum = (blocks: readonly Block[], keep: (b: Block) => boolean): number =>
  blocks.reduce((total, b) => (keep(b) ? total + b.seconds : total), 0);

/** Seconds of every block that is not idle, personal ones included. */
export const activeSeconds = (blocks: readonly Block[]): number => sum(blocks, (b) => !b.idle);
export const personalSeconds = (blocks: readonly Block[]): number => sum(blocks, (b) => b.personal === true);
export const awaySeconds = (blocks: readonly Block[]): number => sum(blocks, (b) => b.idle);
