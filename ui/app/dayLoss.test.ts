import { describe, expect, it } from "vitest";
import { makeEntry } from "../../tests/ui/support/store/testFixtures";
import { dayBounds } from "../kit/format";
import { clearDayQuestion, dayHoldings, sampleDayQuestion, type DayHoldings } from "./dayLoss";

const TODAY = "2024-05-14";
const h = (activities: number, entries: number, exported = 0): DayHoldings => ({ activities, entries, exported });

describe("the question before a day action", () => {
  it.each<[string, DayHoldings, string, string | null, string | null]>([
    ["an empty day", h(0, 0), TODAY, null, null],
    [
      "activity, entries and an exported one",
      h(12, 3, 1),
      TODAY,
      "Clear today? 12 activities and 3 entries, 1 of them exported, will be deleted.",
      "Load the sample day into today? 12 activities captured there will be deleted and replaced. Its 3 entries, 1 of them exported, stay.",
    ],
    [
      "one activity, one exported entry, yesterday",
      h(1, 1, 1),
      "2024-05-13",
      "Clear yesterday? 1 activity and 1 exported entry will be deleted.",
      "Load the sample day into yesterday? 1 activity captured there will be deleted and replaced. Its 1 exported entry stays.",
    ],
    [
      "entries only, an earlier day",
      h(0, 2),
      "2024-05-08",
      "Clear Wednesday 8 May? 2 entries will be deleted.",
      "Load the sample day into Wednesday 8 May? Nothing is deleted; its made-up activity is added beside the day's 2 entries.",
    ],
    [
      "activity only",
      h(4, 0),
      TODAY,
      "Clear today? 4 activities will be deleted.",
      "Load the sample day into today? 4 activities captured there will be deleted and replaced.",
    ],
  ])("%s", (_case, holdings, date, clear, sample) => {
    expect(clearDayQuestion(holdings, date, TODAY)?.message ?? null).toBe(clear);
    expect(sampleDayQuestion(holdings, date, TODAY)?.message ?? null).toBe(sample);
  });

  it("counts activities as the timeline's blocks and exported entries by status", () => {
    const { start } = dayBounds(TODAY);
    const span = (from: number, minutes: number, app: string) => ({
      id: from, start_ts: start + from * 60, end_ts: start + (from + minutes) * 60, app, title: app, idle: false,
    });
    // Two Code spans close together make one block; Mail an hour later another.
    const spans = [span(540, 20, "Code"), span(561, 20, "Code"), span(660, 15, "Mail")];
    const entries = [makeEntry({ status: "exported" }), makeEntry({ status: "approved" }), makeEntry({ status: "dismissed" })];
    expect(dayHoldings({ spans, entries })).toEqual({ activities: 2, entries: 3, exported: 1 });
  });
});
