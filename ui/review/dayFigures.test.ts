import { billableMinutes, breakdownParts, shownEntries } from "./dayFigures";
import { makeBlock, makeEntry } from "../../tests/ui/support/review/testFixtures";

const MIN = 60;

describe("shown entries and billable minutes", () => {
  it("leaves out dismissed entries and counts billable suggestions", () => {
    const entries = [
      makeEntry({ id: 1, minutes: 30, billable: true, status: "suggested" }),
      makeEntry({ id: 2, minutes: 20, billable: true, status: "approved" }),
      makeEntry({ id: 3, minutes: 40, billable: true, status: "dismissed" }),
      makeEntry({ id: 4, minutes: 15, billable: false, status: "exported" }),
    ];
    const shown = shownEntries(entries);
    expect(shown.map((e) => e.id)).toEqual([1, 2, 4]);
    expect(billableMinutes(shown)).toBe(50);
  });
});

describe("breakdownParts", () => {
  const summary = (parts: ReturnType<typeof breakdownParts>) => parts.map((p) => `${p.label} ${p.minutes}`);

  it("splits the day into billable, internal, personal, away and unallocated time", () => {
    const blocks = [
      makeBlock({ seconds: 120 * MIN }),
      makeBlock({ seconds: 20 * MIN, personal: true }),
      makeBlock({ app: "Away", idle: true, seconds: 30 * MIN }),
    ];
    const entries = [makeEntry({ minutes: 60, billable: true }), makeEntry({ minutes: 25, billable: false })];
    // active 140 = billable 60 + internal 25 + personal 20 + unallocated 35
    expect(summary(breakdownParts(blocks, entries))).toEqual(["Billable 60", "Internal 25", "Personal 20", "Away 30", "Unallocated 35"]);
  });

  it("leaves out parts under three minutes", () => {
    const blocks = [makeBlock({ seconds: 62 * MIN }), makeBlock({ app: "Away", idle: true, seconds: 2 * MIN })];
    const entries = [makeEntry({ minutes: 60, billable: true })];
    expect(summary(breakdownParts(blocks, entries))).toEqual(["Billable 60"]);
  });

  it("keeps unallocated at zero when the entries add up to more than was tracked", () => {
    const parts = breakdownParts([makeBlock({ seconds: 30 * MIN })], [makeEntry({ minutes: 90, billable: false })]);
    expect(summary(parts)).toEqual(["Internal 90"]);
  });

  it("is empty when every part is under three minutes", () => {
    expect(breakdownParts([makeBlock({ seconds: 2 * MIN })], [makeEntry({ minutes: 2 })])).toEqual([]);
  });

  it("rounds the block seconds to whole minutes", () => {
    // 149.5 minutes of work round to 150; 89 seconds away round to 1 and drop out
    const parts = breakdownParts([makeBlock({ seconds: 8970 }), makeBlock({ app: "Away", idle: true, seconds: 89 })], []);
    expect(summary(parts)).toEqual(["Unallocated 150"]);
  });
});
