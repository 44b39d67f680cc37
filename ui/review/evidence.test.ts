import { evidenceLabel, parseEvidenceLine, type EvidenceLine } from "./evidence";

const raw = (line: string): EvidenceLine => ({ time: null, minutes: null, app: null, titles: [], raw: line });

describe("parseEvidenceLine", () => {
  it.each<[string, string, Omit<EvidenceLine, "raw">]>([
    [
      "working block with two titles",
      '9:05–10:30 (85m) Safari — "Inbox" 12m, "Docs" 3m',
      { time: "9:05–10:30", minutes: 85, app: "Safari", titles: [{ title: "Inbox", minutes: 12 }, { title: "Docs", minutes: 3 }] },
    ],
    [
      "titles that hold the em-dash separator themselves",
      '09:05–09:47 (42m) Code — "checkout.ts — acme-portal" 30m, "cart-store.ts — acme-portal" 8m',
      {
        time: "09:05–09:47",
        minutes: 42,
        app: "Code",
        titles: [
          { title: "checkout.ts — acme-portal", minutes: 30 },
          { title: "cart-store.ts — acme-portal", minutes: 8 },
        ],
      },
    ],
    ["working block without titles", "14:00–14:20 (20m) Terminal", { time: "14:00–14:20", minutes: 20, app: "Terminal", titles: [] }],
    ["away block", "12:00–12:31 (31m) AWAY", { time: "12:00–12:31", minutes: 31, app: null, titles: [] }],
    [
      "meeting: its quoted title has no minutes, so no titles",
      '13:00–13:30 (30m) MEETING — "ACME weekly sync"',
      { time: "13:00–13:30", minutes: 30, app: "MEETING", titles: [] },
    ],
    [
      "a quote inside a title: only a quoted stretch followed by minutes counts",
      '10:00–10:10 (10m) Code — "say "hi" now" 7m',
      { time: "10:00–10:10", minutes: 10, app: "Code", titles: [{ title: " now", minutes: 7 }] },
    ],
    ["zero-minute title", '10:00–10:01 (1m) Mail — "Inbox" 0m', { time: "10:00–10:01", minutes: 1, app: "Mail", titles: [{ title: "Inbox", minutes: 0 }] }],
  ])("%s", (_, line, expected) => {
    expect(parseEvidenceLine(line)).toEqual({ ...expected, raw: line });
  });

  it.each([
    ["a rule-draft line", "api.ts — acme-portal (12m)"],
    ["a hyphen instead of the en dash", "9:05-10:30 (85m) Safari"],
    ["a three-digit hour", "109:05–10:30 (85m) Safari"],
    ["no application after the minutes", "9:05–10:30 (85m) "],
    ["an empty line", ""],
  ])("keeps %s as raw text only", (_, line) => {
    expect(parseEvidenceLine(line)).toEqual(raw(line));
  });
});

describe("evidenceLabel", () => {
  it.each([
    ['13:00–13:30 (30m) MEETING — "ACME weekly sync"', "Meeting"],
    ["12:00–12:31 (31m) AWAY", "Away"],
    ['9:05–10:30 (85m) Safari — "Inbox" 12m', "Safari"],
    ["notes (6m)", "Activity"],
  ])("%s is labelled %s", (line, label) => {
    expect(evidenceLabel(parseEvidenceLine(line))).toBe(label);
  });

  it("names a meeting after its first title when it has one", () => {
    const line: EvidenceLine = { time: "9:00–9:30", minutes: 30, app: "MEETING", titles: [{ title: "Standup", minutes: 30 }], raw: "" };
    expect(evidenceLabel(line)).toBe("Standup");
  });
});
