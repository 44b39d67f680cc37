import { chooseProjectName, descriptionRows, dialogMinutes, draftOf, inlineMinutes, isDraftChanged, savedFromDraft } from "./entryDraft";
import { makeEntry, makeProject } from "../../tests/ui/support/review/testFixtures";

describe("typed minutes", () => {
  it.each([
    ["", 1, 0],
    ["0", 1, 0],
    ["-5", 1, 0],
    ["abc", 1, 0],
    ["2.5", 3, 3],
    ["44", 44, 44],
  ])("%j gives %i inline and %i in the dialog", (text, inline, dialog) => {
    expect(inlineMinutes(text)).toBe(inline);
    expect(dialogMinutes(text)).toBe(dialog);
  });
});

describe("descriptionRows", () => {
  it.each([
    [0, 2],
    [120, 2],
    [121, 3],
    [240, 4],
    [1000, 5],
  ])("%i characters give %i rows", (length, rows) => {
    expect(descriptionRows("x".repeat(length))).toBe(rows);
  });
});

describe("chooseProjectName", () => {
  const projects = [makeProject({ name: "Intranet", client: "Globex", billable: false })];
  const draft = draftOf(makeEntry({ project: "Portal", client: "ACME", billable: true }));

  it("takes client and billing from a listed project", () => {
    expect(chooseProjectName(draft, "Intranet", projects)).toMatchObject({ project: "Intranet", client: "Globex", billable: false });
  });

  it("keeps client and billing for an unlisted name", () => {
    expect(chooseProjectName(draft, "Portal", projects)).toEqual(draft);
  });
});

describe("isDraftChanged", () => {
  const entry = makeEntry();
  it.each([
    ["nothing", {}, false],
    ["the client alone", { client: "Other" }, false],
    ["the minutes", { minutes: 61 }, true],
    ["the description", { description: "x" }, true],
    ["the billing", { billable: false }, true],
    ["the project", { project: "Other" }, true],
  ])("changing %s: %s", (_, change, changed) => {
    expect(isDraftChanged(entry, { ...draftOf(entry), ...change })).toBe(changed);
  });
});

describe("savedFromDraft", () => {
  const entry = makeEntry({ id: 7, status: "suggested", description: "Old text", evidence: ["a"] });

  it("keeps the old description when the new one is blank and saves at least one minute", () => {
    const saved = savedFromDraft(entry, { ...draftOf(entry), description: "  \n ", minutes: 0 });
    expect(saved).toEqual({ ...entry, minutes: 1 });
  });

  it("trims the description and takes the draft's project fields, leaving the rest", () => {
    const saved = savedFromDraft(entry, { project: "Intranet", client: "Globex", billable: false, description: "  New  ", minutes: 44.6 });
    expect(saved).toEqual({ ...entry, project: "Intranet", client: "Globex", billable: false, description: "New", minutes: 45 });
  });
});
