// The window titles of one buildBlocks call, kept as they come in one log shared by
// all its blocks. A block owns a chain of entries, so a block taking in another links
// the other's chain to its own instead of copying it: no arrays per block, and a
// title is looked at once, when its block is finished.

export interface BlockTitle {
  /** Trimmed, never empty; distinct by exact text. */
  title: string;
  seconds: number;
}

export const END = -1;

/** A block's entries: first and last, END in both when it has none. */
export interface TitleChain {
  head: number;
  tail: number;
}

// Below this many titles a block's titles are told apart by searching a list;
// from it on, by a lookup table.
const INDEX_FROM = 16;

export class TitleLog {
  /** Trimmed, never empty. */
  private readonly texts: string[] = [];
  // Numbers in typed arrays of the size known up front (at most one entry per
  // span): nothing grows, and nothing for the collector to trace.
  private readonly seconds: Float64Array;
  private readonly next: Int32Array;
  /** Put before the text: prefixTexts[0] is "", the others are for the other applications in a mixed block. */
  private readonly prefixes: Int32Array;
  private readonly prefixTexts: string[] = [""];

  constructor(capacity: number) {
    this.seconds = new Float64Array(capacity);
    this.next = new Int32Array(capacity);
    this.prefixes = new Int32Array(capacity);
  }

  /** Adds an entry (text trimmed and not empty) at the end of the chain. */
  add(chain: TitleChain, text: string, seconds: number): void {
    const entry = this.texts.length;
    this.texts.push(text);
    this.seconds[entry] = seconds;
    this.next[entry] = END;
    if (chain.head === END) chain.head = entry;
    else this.next[chain.tail] = entry;
    chain.tail = entry;
  }

  /** Moves every entry of other, in order, to the end of chain; other is not used again. */
  append(chain: TitleChain, other: TitleChain): void {
    if (other.head === END) return;
    if (chain.head === END) chain.head = other.head;
    else this.next[chain.tail] = other.head;
    chain.tail = other.tail;
  }

  /** A prefix for titles; "" is none. */
  addPrefix(prefix: string): number {
    this.prefixTexts.push(prefix);
    return this.prefixTexts.length - 1;
  }

  /** Puts the prefix (from addPrefix) before every title of the chain. */
  prefix(chain: TitleChain, prefix: number): void {
    if (chain.head === END) return;
    for (let e = chain.head; ; e = this.next[e]!) {
      this.prefixes[e] = prefix;
      if (e === chain.tail) return;
    }
  }

  /** The chain's titles summed per text, in order of first appearance. */
  titles(chain: TitleChain): BlockTitle[] {
    const out: BlockTitle[] = [];
    if (chain.head === END) return out;
    let index: Record<string, BlockTitle | undefined> | undefined;
    for (let e = chain.head; ; e = this.next[e]!) {
      const prefix = this.prefixes[e]!;
      const text = prefix === 0 ? this.texts[e]! : this.prefixTexts[prefix]! + this.texts[e]!;
      const seconds = this.seconds[e]!;
      const existing = index ? index[text] : findTitle(out, text);
      if (existing) {
        existing.seconds += seconds;
      } else {
        const added = { title: text, seconds };
        out.push(added);
        if (index) index[text] = added;
        else if (out.length === INDEX_FROM) index = indexOf(out);
      }
      if (e === chain.tail) return out;
    }
  }
}

function findTitle(titles: readonly BlockTitle[], text: string): BlockTitle | undefined {
  for (let i = 0; i < titles.length; i++) if (titles[i]!.title === text) return titles[i];
  return undefined;
}

// A plain object without a prototype, so that any text is an own key; it
// measured faster than a Map in both engines.
function indexOf(titles: readonly BlockTitle[]): Record<string, BlockTitle | undefined> {
  const index: Record<string, BlockTitle | undefined> = Object.create(null);
  for (const t of titles) index[t.title] = t;
  return index;
}
