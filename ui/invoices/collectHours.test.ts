import { describe, expect, it, vi } from "vitest";
import type { Entry, Project } from "../store/types";
import { collectedLines, collectHours } from "./collectHours";
import { clientChoices, lastMonth, monthEnd, monthStart } from "./editorModel";

const project = (name: string, client: string, billable = true): Project =>
  ({ name, client, billable, rate: 1000, color: "", keywords: "", min_minutes: 0 }) as Project;
const PROJECTS = [project("Web", "Acme"), project("Support", "Acme", false), project("Other", "Beta")];

const entry = (id: number, date: string, over: Partial<Entry> = {}): Entry =>
  ({ id, date, minutes: 30, project: "Web", description: `e${id}`, billable: true, status: "approved", ...over }) as Entry;

function backendOf(days: Record<string, Entry[]>) {
  const read: string[] = [];
  let inFlight = 0;
  const entriesForDate = vi.fn(async (date: string) => {
    read.push(date);
    if (++inFlight > 1) throw new Error("days read in parallel");
    await Promise.resolve();
    inFlight -= 1;
    return days[date] ?? [];
  });
  return { backend: { entriesForDate }, read };
}

describe("collectHours", () => {
  it("keeps approved billable entries of the client's projects and counts the exported ones", async () => {
    const { backend, read } = backendOf({
      "2025-03-01": [
        entry(1, "2025-03-01"),
        entry(2, "2025-03-01", { status: "exported" }),
        entry(3, "2025-03-01", { status: "suggested" }),
        entry(4, "2025-03-01", { billable: false }),
      ],
      "2025-03-02": [entry(5, "2025-03-02", { project: "Support" }), entry(6, "2025-03-02", { project: "Other" })],
      "2025-03-03": [entry(7, "2025-03-03")],
    });
    const got = await collectHours(backend, PROJECTS, "Acme", "2025-03-01", "2025-03-03", () => true);
    expect(read).toEqual(["2025-03-01", "2025-03-02", "2025-03-03"]);
    expect(got!.entries.map((e) => e.id)).toEqual([1, 5, 7]);
    expect(got!.alreadyBilled).toBe(1);
  });

  it.each([
    ["a start after the end", "2025-03-02", "2025-03-01", 0, undefined],
    ["a month across a clock change", "2025-03-01", "2025-03-31", 31, "2025-03-31"],
    ["two years", "2024-01-01", "2025-12-31", 400, "2025-02-03"],
  ])("reads no more days than allowed for %s", async (_label, start, end, count, last) => {
    const { backend, read } = backendOf({});
    await collectHours(backend, PROJECTS, "Acme", start, end, () => true);
    expect(read).toHaveLength(count);
    expect(read.at(-1)).toBe(last);
    expect(new Set(read).size).toBe(count);
  });

  it("stops before its next read once a newer run took over", async () => {
    const { backend, read } = backendOf({});
    let current = true;
    backend.entriesForDate.mockImplementationOnce(async (d: string) => {
      read.push(d);
      current = false;
      return [];
    });
    expect(await collectHours(backend, PROJECTS, "Acme", "2025-03-01", "2025-03-31", () => current)).toBeNull();
    expect(read).toEqual(["2025-03-01"]);
  });
});

describe("collectedLines", () => {
  const entries = [entry(1, "2025-03-01"), entry(2, "2025-03-02", { project: "Support" }), entry(3, "2025-03-03")];

  it.each([
    ["entry", [[1], [2], [3]]],
    ["project", [[1, 3], [2]]],
  ] as const)("gives %s lines the ids of their entries", (mode, ids) => {
    expect(collectedLines(entries, mode, PROJECTS, {}).map((l) => l.entryIds)).toEqual(ids);
  });

  it("gives an entry without id an empty id list", () => {
    expect(collectedLines([entry(0, "2025-03-01", { id: null })], "entry", PROJECTS, {})[0]!.entryIds).toEqual([]);
  });
});

describe("editor dates and clients", () => {
  it.each([
    [new Date(2025, 0, 15), "2025-01-01", "2025-01-31", "2024-12-01", "2024-12-31"],
    [new Date(2024, 2, 31, 23, 59), "2024-03-01", "2024-03-31", "2024-02-01", "2024-02-29"],
    [new Date(2025, 2, 30, 0, 30), "2025-03-01", "2025-03-31", "2025-02-01", "2025-02-28"],
  ])("%s lies in %s..%s after %s..%s", (d, start, end, prevStart, prevEnd) => {
    expect([monthStart(d), monthEnd(d)]).toEqual([start, end]);
    expect(lastMonth(d)).toEqual({ start: prevStart, end: prevEnd });
  });

  it("offers each billable project's client once, in list order", () => {
    expect(clientChoices([project("a", "Beta"), project("b", ""), project("c", "Acme", false), project("d", "Beta"), project("e", "Acme")])).toEqual([
      "Beta",
      "Acme",
    ]);
  });
});
