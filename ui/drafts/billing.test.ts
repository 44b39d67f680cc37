import { applyMinimumBilling, roundMinutes } from "./billing";
import type { Entry, Project } from "../store/types";

describe("roundMinutes", () => {
  it.each([
    [22.5, 6, 24],
    [2, 6, 6],
    [7, 15, 15],
    [7.5, 5, 10],
    [0.4, 1, 1],
    [2.5, 1, 3],
    [0.4, 0, 1],
    [2.5, 0, 3],
    [38.6, 6, 36],
    [0, 6, 6],
  ])("%s minutes on step %s give %s", (minutes, step, expected) => {
    expect(roundMinutes(minutes, step)).toBe(expected);
  });
});

function entry(project: string, minutes: number, billable = true): Entry {
  return {
    id: null, date: "2026-12-14", start_ts: null, end_ts: null, minutes, project, client: "",
    description: "", billable, confidence: 0.5, status: "suggested", source: "rules", evidence: [],
  };
}

function project(name: string, min_minutes: number, billable = true): Project {
  return { id: 1, name, client: "", color: "", keywords: "", billable, min_minutes, rate: 0 };
}

describe("applyMinimumBilling", () => {
  const projects = [project("Acme", 30, false), project("Zero", 0), project("Acme", 60), project("Paid", 15)];

  // The minimum holds whatever the entry's or the project's billable flag says.
  it.each([
    ["Acme", 12, true, 30],
    ["Acme", 45, true, 45],
    ["Acme", 30, true, 30],
    ["acme", 12, true, 12],
    ["Unassigned", 5, true, 5],
    ["Zero", 3, true, 3],
    ["Acme", 12, false, 30],
    ["Paid", 10, false, 15],
  ])("%s with %s minutes (entry billable: %s) bills %s", (name, minutes, billable, expected) => {
    const [out] = applyMinimumBilling([entry(name, minutes, billable)], projects);
    expect([out.minutes, out.billable]).toEqual([expected, billable]);
  });

  it("keeps length and order and leaves the input untouched", () => {
    const input = [entry("Zero", 3), entry("Acme", 12), entry("Other", 1)];
    const out = applyMinimumBilling(input, projects);
    expect(out.map((e) => [e.project, e.minutes])).toEqual([["Zero", 3], ["Acme", 30], ["Other", 1]]);
    expect(input[1].minutes).toBe(12);
    expect(out[0]).toBe(input[0]);
  });
});
