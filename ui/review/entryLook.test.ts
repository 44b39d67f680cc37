import { confidenceColor, isAtMinimumBilling, projectColor } from "./entryLook";
import { makeEntry, makeProject } from "../../tests/ui/support/review/testFixtures";

describe("projectColor", () => {
  const projects = [makeProject({ name: "Portal", color: "#f58ab8" }), makeProject({ id: 2, name: "Portal", color: "#30d158" })];

  it.each([
    ["Portal", "#f58ab8"],
    ["portal", "#8f939b"],
    ["Gone", "#8f939b"],
  ])("%s is drawn in %s", (name, color) => {
    expect(projectColor(name, projects)).toBe(color);
  });
});

describe("isAtMinimumBilling", () => {
  it.each([
    [30, 30, true],
    [30, 31, false],
    [30, 29, false],
    [0, 0, false],
  ])("minimum %i, entry of %i minutes: %s", (min, minutes, expected) => {
    expect(isAtMinimumBilling(makeEntry({ minutes }), [makeProject({ min_minutes: min })])).toBe(expected);
  });

  it("is false for an entry whose project is not listed", () => {
    expect(isAtMinimumBilling(makeEntry({ project: "Other", minutes: 30 }), [makeProject({ min_minutes: 30 })])).toBe(false);
  });
});

describe("confidenceColor", () => {
  it.each([
    [1, "var(--color-billable)"],
    [0.7, "var(--color-billable)"],
    [0.69, "#A87B23"],
    [0.45, "#A87B23"],
    [0.44, "var(--color-vermilion)"],
    [0, "var(--color-vermilion)"],
  ])("%f is drawn in %s", (value, color) => {
    expect(confidenceColor(value)).toBe(color);
  });
});
