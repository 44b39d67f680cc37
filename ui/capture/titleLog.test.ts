import { describe, expect, it } from "vitest";
import { END, TitleLog, type TitleChain } from "./titleLog";

const chain = (): TitleChain => ({ head: END, tail: END });

/** A log with one chain per list of [text, seconds]. */
function logOf(...lists: [string, number][][]): { log: TitleLog; chains: TitleChain[] } {
  const log = new TitleLog(lists.reduce((n, l) => n + l.length, 0));
  const chains = lists.map((list) => {
    const c = chain();
    for (const [text, seconds] of list) log.add(c, text, seconds);
    return c;
  });
  return { log, chains };
}

describe("TitleLog", () => {
  it("sums per text in order of first appearance across appended chains, empty ones included", () => {
    const { log, chains } = logOf([["a", 1], ["b", 2]], [], [["b", 3], ["c", 4], ["a", 5]]);
    const [first, empty, last] = chains as [TitleChain, TitleChain, TitleChain];
    log.append(first, empty);
    log.append(first, last);
    expect(log.titles(first)).toEqual([
      { title: "a", seconds: 6 },
      { title: "b", seconds: 5 },
      { title: "c", seconds: 4 },
    ]);
    expect(log.titles(empty)).toEqual([]);
  });

  it.each([5, 15, 16, 17, 40])("sums %d distinct texts seen three times each like a plain count", (distinct) => {
    const list: [string, number][] = Array.from({ length: distinct * 3 }, (_, i) => [`t${i % distinct}`, i + 1]);
    const { log, chains } = logOf(list);
    const expected = new Map<string, number>();
    for (const [text, seconds] of list) expected.set(text, (expected.get(text) ?? 0) + seconds);
    expect(log.titles(chains[0]!)).toEqual([...expected].map(([title, seconds]) => ({ title, seconds })));
  });

  it("puts a prefix before a chain's titles only, and tells titles apart by the whole text", () => {
    const { log, chains } = logOf([["Mail \u2014 x", 1]], [["x", 2], ["y", 3]]);
    const [own, other] = chains as [TitleChain, TitleChain];
    log.prefix(other, log.addPrefix("Mail \u2014 "));
    log.append(own, other);
    expect(log.titles(own)).toEqual([
      { title: "Mail \u2014 x", seconds: 3 },
      { title: "Mail \u2014 y", seconds: 3 },
    ]);
  });
});
