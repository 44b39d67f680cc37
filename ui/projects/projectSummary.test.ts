import type { Project } from "../store/types";
import { newProject } from "./projectDraft";
import { clientLabel, lacksKeywords, minimumLabel, rateLabel, rowDelayMs } from "./projectSummary";

const project = (change: Partial<Project>): Project => ({ ...newProject(), name: "P", ...change });

describe("project row texts", () => {
  it.each([
    [1200, "1\u00a0200 kr/h"],
    [1250.6, "1\u00a0251 kr/h"],
    [950, "950 kr/h"],
    [0, "default rate"],
  ])("rate %s reads %j", (rate, text) => {
    expect(rateLabel(project({ rate }))).toBe(text);
  });

  it.each([
    [0, null],
    [30, "\u2265 30m"],
  ])("minimum %s reads %j", (min_minutes, text) => {
    expect(minimumLabel(project({ min_minutes }))).toBe(text);
  });

  it.each([
    [{ client: "" }, "No client", true],
    [{ client: "ACME AS", keywords: " , " }, "ACME AS", false],
    [{ client: "ACME AS", keywords: "  " }, "ACME AS", true],
  ])("%j: client %j, missing keywords %s", (change, client, missing) => {
    expect(clientLabel(project(change))).toBe(client);
    expect(lacksKeywords(project(change))).toBe(missing);
  });

  it.each([
    [0, 0],
    [3, 105],
    [6, 210],
    [7, 240],
    [20, 240],
  ])("row %s fades in after %s ms", (i, ms) => {
    expect(rowDelayMs(i)).toBe(ms);
  });
});
