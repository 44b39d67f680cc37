import { waitingSummary } from "./waiting";
import { makeBlock } from "../../tests/ui/support/review/testFixtures";

const NOW = 100_000;

describe("waitingSummary", () => {
  it.each([
    [149, true],
    [150, false],
  ])("a working block that ended %i seconds ago: capturing %s", (ago, capturing) => {
    expect(waitingSummary([makeBlock({ end_ts: NOW - ago })], NOW).capturing).toBe(capturing);
  });

  it.each([
    [44 * 60, false, (44 / 45) * 100],
    [45 * 60, true, 100],
    [60, false, 4],
    [0, false, 4],
  ])("%i captured seconds: ready %s, progress %f", (seconds, ready, progress) => {
    const summary = waitingSummary([makeBlock({ seconds })], NOW);
    expect(summary.ready).toBe(ready);
    expect(summary.progress).toBeCloseTo(progress);
  });

  it("counts neither personal nor idle blocks as work or as the last working block", () => {
    const work = makeBlock({ app: "Code", seconds: 40 * 60, end_ts: NOW - 3600 });
    const blocks = [
      work,
      makeBlock({ app: "Netflix", seconds: 30 * 60, end_ts: NOW - 10, personal: true }),
      makeBlock({ app: "Away", idle: true, seconds: 30 * 60, end_ts: NOW }),
    ];
    expect(waitingSummary(blocks, NOW)).toMatchObject({ last: work, capturing: false, capturedMinutes: 40, ready: false });
  });

  it("has no last block on a day without work", () => {
    expect(waitingSummary([], NOW)).toMatchObject({ last: null, capturing: false, capturedMinutes: 0 });
  });
});
