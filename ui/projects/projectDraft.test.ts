import type { Project } from "../store/types";
import { canSave, forSave, newProject, parseMinimum, parseRate } from "./projectDraft";

const stored: Project = { ...newProject(), id: 4, name: "ACME Portal", client: "ACME AS" };

describe("typed numbers", () => {
  it.each([
    ["1250.6", 1250.6, 1251],
    ["12.6", 12.6, 13],
    ["-5", 0, 0],
    ["", 0, 0],
    ["e", 0, 0],
    ["0", 0, 0],
  ])("%j gives rate %s and minimum %s", (text, rate, minimum) => {
    expect(parseRate(text)).toBe(rate);
    expect(parseMinimum(text)).toBe(minimum);
  });
});

describe("canSave", () => {
  it.each<[string, Partial<Project>, Project | null, boolean]>([
    ["a new project with a name", { name: "X" }, null, true],
    ["a new project with a blank name", { name: "   " }, null, false],
    ["a prefilled new project", { name: "Beta" }, { ...newProject(), name: "Beta" }, true],
    ["an unchanged stored project", {}, stored, false],
    ["a stored project with a changed field", { rate: 900 }, stored, true],
    ["a stored project renamed to blank", { name: " " }, stored, false],
  ])("%s: %s", (_name, change, original, expected) => {
    const draft = { ...(original ?? newProject()), ...change };
    expect(canSave(draft, original)).toBe(expected);
  });
});

describe("forSave", () => {
  it("trims name and client but keeps keywords as typed", () => {
    const saved = forSave({ ...stored, name: "  Beta ", client: " Beta AS ", keywords: " repo , jira " });
    expect(saved).toEqual({ ...stored, name: "Beta", client: "Beta AS", keywords: " repo , jira " });
  });
});

it("starts a new project billable at 30 minutes in the first colour", () => {
  expect(newProject()).toEqual({
    id: null,
    name: "",
    client: "",
    color: "#8b96ff",
    keywords: "",
    billable: true,
    min_minutes: 30,
    rate: 0,
  });
});
