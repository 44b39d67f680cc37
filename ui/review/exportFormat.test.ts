import { csvCell, formatExport, markdownCell } from "./exportFormat";
import { makeEntry } from "../../tests/ui/support/review/testFixtures";

describe("csvCell", () => {
  it.each([
    ["plain", "plain"],
    ["=SUM(A1:A2)", "'=SUM(A1:A2)"],
    ["+1", "'+1"],
    ["@cmd", "'@cmd"],
    ["\tindent", "'\tindent"],
    ["\r=1+1", `"'\r=1+1"`],
    ["a, b", '"a, b"'],
    ['say "hi"', '"say ""hi"""'],
    ["-x, y", `"'-x, y"`],
    ["line one\nline two", '"line one\nline two"'],
    ["carriage\rreturn", '"carriage\rreturn"'],
    ["", ""],
    ["mid=dle", "mid=dle"],
  ])("%j becomes %j", (value, cell) => {
    expect(csvCell(value)).toBe(cell);
  });
});

describe("markdownCell", () => {
  it.each([
    ["a | b", "a \\| b"],
    ["first line\nsecond line", "first line second line"],
    ["ends  \n \n  next", "ends next"],
    ["tabs\tstay", "tabs\tstay"],
    ["", ""],
  ])("%j becomes %j", (value, cell) => {
    expect(markdownCell(value)).toBe(cell);
  });
});

describe("formatExport", () => {
  const entries = [
    makeEntry({ date: "2026-03-02", minutes: 50, project: "-Portal, v2", client: "ACME", description: "=HYPERLINK(x)", billable: true }),
    makeEntry({ date: "2026-03-02", minutes: 45, project: "Admin", client: "", description: 'Mail | "notes"\nand calls', billable: false }),
  ];

  it("writes CSV with a header, guarded and quoted cells and decimal hours", () => {
    expect(formatExport(entries, "csv")).toBe(
      [
        "date,project,client,description,hours,billable",
        `2026-03-02,"'-Portal, v2",ACME,'=HYPERLINK(x),0.83,yes`,
        `2026-03-02,Admin,,"Mail | ""notes""\nand calls",0.75,no`,
      ].join("\n"),
    );
  });

  it("writes a Markdown table with escaped cells, a dash for no client and a total of every entry", () => {
    expect(formatExport(entries, "markdown")).toBe(
      [
        "| Project | Client | Description | Hours | Billable |",
        "|---|---|---|---:|---|",
        "| -Portal, v2 | ACME | =HYPERLINK(x) | 0.83 | ✓ |",
        '| Admin | — | Mail \\| "notes" and calls | 0.75 | — |',
        "| **Total** | | | **1.58** | |",
      ].join("\n"),
    );
  });

  it("writes plain text without escaping and without empty client brackets", () => {
    expect(formatExport(entries, "text")).toBe(
      ["0.83h  -Portal, v2 (ACME) — =HYPERLINK(x)", '0.75h  Admin — Mail | "notes"\nand calls'].join("\n"),
    );
  });

  it.each([
    ["csv", "date,project,client,description,hours,billable"],
    ["markdown", "| Project | Client | Description | Hours | Billable |\n|---|---|---|---:|---|\n| **Total** | | | **0.00** | |"],
    ["text", ""],
    ["pdf", ""],
  ])("with no entries %s gives %j", (format, text) => {
    expect(formatExport([], format)).toBe(text);
  });

  it("gives no text for an unknown format even with entries", () => {
    expect(formatExport(entries, "json")).toBe("");
  });
});
