// A day's spans become blocks: runs of one application with the window titles seen
// in it. Pure functions; the input spans are never changed.
//
//   spans:  [Code][Code]  gap<=90  [Code]   -> one Code block (merge)
//           [Code][Slack 20s][Code]         -> one Code block (blip swallowed)
//           [Mail 60s][Slack 40s][Chrome 80s] close together -> one mixed block
import type { Category } from "./categories";
import { appCategory, categorize } from "./categories";
import { onceEach } from "./onceEach";
import { END, TitleLog, type BlockTitle, type TitleChain } from "./titleLog";

export type { Category } from "./categories";
export type { BlockTitle } from "./titleLog";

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

/** Adds seconds to the block's title (trimmed); an empty title adds nothing. */
export function addTitle(block: Block, title: string, seconds: number): void {
  const text = title.trim();
  if (text === "") return;
  const existing = block.titles.find((t) => t.title === text);
  if (existing) existing.seconds += seconds;
  else block.titles.push({ title: text, seconds });
}

/** The text trimmed; most titles have nothing to trim, and are given back without a copy. */
function trimmed(text: string): string {
  const n = text.length;
  if (n === 0) return text;
  const first = text.charCodeAt(0);
  const last = text.charCodeAt(n - 1);
  // Printable ASCII at both ends: nothing for trim() to take away.
  return first > 32 && first < 127 && last > 32 && last < 127 ? text : text.trim();
}

/** A block while it is built; its titles are a chain in the call's TitleLog. */
class Draft implements TitleChain {
  head = END;
  tail = END;

  constructor(
    readonly start_ts: number,
    public end_ts: number,
    public seconds: number,
    public app: string,
    readonly idle: boolean,
  ) {}

  /** Joins d: later end, seconds summed, titles taken over. */
  join(log: TitleLog, d: Draft): void {
    this.end_ts = Math.max(this.end_ts, d.end_ts);
    this.seconds += d.seconds;
    log.append(this, d);
  }
}

// The next run's fields as values, not an object: the callers pass spans and drafts,
// and one function reading both kinds of object is a slow path in WebKit's engine.
const sameRun = (a: Draft, app: string, idle: boolean, start_ts: number): boolean =>
  a.app === app && a.idle === idle && start_ts - a.end_ts <= MERGE_GAP_SECS;

/** Spans by start, equal starts in given order; the day's spans usually arrive sorted already. */
function byStart(spans: readonly SpanLike[]): readonly SpanLike[] {
  let sorted = true;
  for (let i = 1; i < spans.length && sorted; i++) sorted = spans[i - 1]!.start_ts <= spans[i]!.start_ts;
  return sorted ? spans : [...spans].sort((a, b) => a.start_ts - b.start_ts);
}

function mergePass(log: TitleLog, spans: readonly SpanLike[]): Draft[] {
  const blocks: Draft[] = [];
  let last: Draft | undefined;
  for (const span of byStart(spans)) {
    const length = Math.max(0, span.end_ts - span.start_ts);
    if (length === 0) continue;
    if (last && sameRun(last, span.app, span.idle, span.start_ts)) {
      last.end_ts = Math.max(last.end_ts, span.end_ts);
      last.seconds += length;
    } else {
      last = new Draft(span.start_ts, span.end_ts, length, span.app, span.idle);
      blocks.push(last);
    }
    const text = trimmed(span.title);
    if (text !== "") log.add(last, text, length);
  }
  return blocks;
}

function blipPass(log: TitleLog, merged: Draft[]): Draft[] {
  const out: Draft[] = [];
  for (let i = 0; i < merged.length; i++) {
    const block = merged[i]!;
    // Never read past either end: WebKit's engine leaves its fast code for that.
    const prev = out.length > 0 ? out[out.length - 1] : undefined;
    const next = i + 1 < merged.length ? merged[i + 1] : undefined;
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
      log.append(prev, block);
    } else if (prev && sameRun(prev, block.app, block.idle, block.start_ts)) {
      prev.join(log, block);
    } else {
      out.push(block);
    }
  }
  return out;
}

/** One mixed block for a cluster of two or more short blocks. */
function mixedBlock(log: TitleLog, cluster: Draft[]): Draft {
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
  const mixed = new Draft(first.start_ts, last.end_ts, 0, app, false);
  // Titles are trimmed and not empty, so trimming "app — title" can only take the
  // application's own leading white space: the prefix is made once per application.
  const prefixes = new Map<string, number>();
  for (const b of cluster) {
    mixed.seconds += b.seconds;
    if (b.app !== app) {
      let prefix = prefixes.get(b.app);
      if (prefix === undefined) prefixes.set(b.app, (prefix = log.addPrefix(`${b.app} \u2014 `.trimStart())));
      log.prefix(b, prefix);
    }
    log.append(mixed, b);
  }
  return mixed;
}

/** Puts the cluster (one block as it is, more as one mixed block) on out. */
function closeCluster(log: TitleLog, cluster: Draft[], out: Draft[]): void {
  if (cluster.length === 1) out.push(cluster[0]!);
  else if (cluster.length > 1) out.push(mixedBlock(log, cluster));
}

// No closure over the cluster: a variable a closure reassigns lives outside the
// loop's frame, and WebKit's engine then keeps the loop in its slow tiers longer.
function fragmentPass(log: TitleLog, blocks: Draft[]): Draft[] {
  const out: Draft[] = [];
  let cluster: Draft[] = [];
  for (let i = 0; i < blocks.length; i++) {
    const block = blocks[i]!;
    const tail = cluster.length > 0 ? cluster[cluster.length - 1] : undefined;
    const joins =
      !block.idle && block.seconds < FRAGMENT_SECS && (!tail || block.start_ts - tail.end_ts <= MERGE_GAP_SECS);
    if (joins) {
      cluster.push(block);
    } else {
      closeCluster(log, cluster, out);
      if (cluster.length > 0) cluster = [];
      out.push(block);
    }
  }
  closeCluster(log, cluster, out);
  return out;
}

/** Most seconds first, equal seconds in the order they came (a stable sort, skipped when in order). */
function byMostSeconds(titles: BlockTitle[]): BlockTitle[] {
  for (let i = 1; i < titles.length; i++) {
    if (titles[i]!.seconds > titles[i - 1]!.seconds) return titles.sort((a, b) => b.seconds - a.seconds);
  }
  return titles;
}

function finish(log: TitleLog, d: Draft, ofApp: (app: string) => Category): Block {
  const titles = byMostSeconds(log.titles(d));
  return {
    start_ts: d.start_ts,
    end_ts: d.end_ts,
    seconds: d.seconds,
    app: d.app,
    idle: d.idle,
    category: categorize(d.app, titles[0]?.title ?? "", ofApp),
    titles,
  };
}

/** The blocks of a list of spans, ordered by start; linear in the number of spans. */
export function buildBlocks(spans: readonly SpanLike[]): Block[] {
  const log = new TitleLog(spans.length);
  const drafts = fragmentPass(log, blipPass(log, mergePass(log, spans)));
  const ofApp = onceEach(appCategory);
  const blocks: Block[] = [];
  for (const d of drafts) blocks.push(finish(log, d, ofApp));
  return blocks;
}

/** Keywords of a comma-separated text: trimmed, lower-cased, at least 2 characters. */
function keywordsOf(text: string): string[] {
  return text
    .split(",")
    .map((k) => k.trim().toLowerCase())
    .filter((k) => k.length >= 2);
}

// indexOf, not includes(): about twice as fast in WebKit.
const containsAny = (text: string, keywords: readonly string[]): boolean => {
  for (const k of keywords) if (text.indexOf(k) !== -1) return true;
  return false;
};

function isPersonal(block: Block, keywords: string[]): boolean {
  const app = block.app;
  const short = `${app} ${block.titles[0]?.title ?? ""}`.toLowerCase();
  if (containsAny(short, keywords)) return true;
  if (block.titles.length > 2) return false;
  const long = `${app} ${block.titles.map((t) => t.title).join(" ")}`.toLowerCase();
  return containsAny(long, keywords);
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
