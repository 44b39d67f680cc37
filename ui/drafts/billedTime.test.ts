// @vitest-environment node
import { makeEntry } from "../../tests/ui/support/store/testFixtures";
import type { Entry } from "../store/types";
import { leaveOutBilled } from "./billedTime";

const h = (hour: number) => hour * 3600;
const draft = (project: string, start: number | null, end: number | null, minutes: number): Entry =>
  makeEntry({ project, start_ts: start, end_ts: end, minutes, status: "suggested" });
const billed = (project: string, start: number | null, end: number | null, minutes: number): Entry =>
  makeEntry({ project, start_ts: start, end_ts: end, minutes, status: "exported" });
const shown = (entries: Entry[]) => entries.map((e) => `${e.project} ${e.start_ts === null ? "-" : e.start_ts / 3600} ${e.minutes}`);

describe("leaveOutBilled", () => {
  it.each([
    ["off the overlapping draft first", [draft("A", h(14), h(15), 60), draft("A", h(9), h(12), 120)], [billed("A", h(9), h(10), 90)], ["A 14 60", "A 9 30"]],
    ["then off the earliest of the rest", [draft("A", h(14), h(15), 60), draft("A", h(9), h(12), 120)], [billed("A", h(9), h(10), 150)], ["A 14 30"]],
    ["without times off the earliest, drafts without times last", [draft("A", null, null, 30), draft("A", h(14), h(15), 60), draft("A", h(9), h(10), 60)], [billed("A", null, null, 90)], ["A - 30", "A 14 30"]],
    ["never off another project nor a name in other case", [draft("B", h(9), h(10), 60), draft("a", h(9), h(10), 60)], [billed("A", h(9), h(10), 60)], ["B 9 60", "a 9 60"]],
    ["nothing left when more was billed than drafted", [draft("A", h(9), h(10), 60)], [billed("A", h(9), h(10), 30), billed("A", null, null, 45)], []],
  ])("takes billed minutes %s", (_how, drafts, exported, kept) => {
    expect(shown(leaveOutBilled(drafts, exported))).toEqual(kept);
  });
});
