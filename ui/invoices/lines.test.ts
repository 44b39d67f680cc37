import { describe, expect, it } from "vitest";
import type { Entry, Project } from "../store/types";
import { linesPerEntry, linesPerProject, parseInvoiceLines, serializeInvoiceLines } from "./lines";
import { settingInteger, settingNumber, settingOrDefault } from "./settingNumber";
import { formatMoney, invoiceTotals } from "./totals";

const entry = (over: Partial<Entry>): Entry => ({
  id: 1,
  date: "2025-03-07",
  start_ts: null,
  end_ts: null,
  minutes: 60,
  project: "Website",
  client: "Acme",
  description: "",
  billable: true,
  confidence: 1,
  status: "approved",
  source: "rules",
  evidence: [],
  ...over,
});

const project = (name: string, rate: number): Project => ({
  name,
  rate,
  client: "Acme",
  color: "#000",
  keywords: "",
  billable: true,
  min_minutes: 0,
});

describe("parseInvoiceLines", () => {
  it.each(["[]", "", "not json", '{"a":1}', "42", "null"])("reads %j as no lines", (lines) => {
    expect(parseInvoiceLines({ lines })).toEqual([]);
  });

  it("round-trips the stored text with keys in order and no entry ids", () => {
    const text = serializeInvoiceLines([{ description: "x", hours: 1.5, rate: 1200, amount: 1800, entryIds: [4] }]);
    expect(text).toBe('[{"description":"x","hours":1.5,"rate":1200,"amount":1800}]');
    expect(parseInvoiceLines({ lines: text })).toEqual([{ description: "x", hours: 1.5, rate: 1200, amount: 1800 }]);
  });
});

describe("line builders", () => {
  const settings = {};

  it.each([
    [25, 0.42],
    [20, 0.33],
    [90, 1.5],
    [1, 0.02],
    [0, 0],
  ])("%i minutes bill as %f hours", (minutes, hours) => {
    expect(linesPerEntry([entry({ minutes })], [], settings)[0]!.hours).toBe(hours);
  });

  it("rounds per project once from the summed minutes, per entry each on its own", () => {
    const both = [entry({ minutes: 10 }), entry({ minutes: 10, id: 2 })];
    expect(linesPerProject(both, [], settings).map((l) => l.hours)).toEqual([0.33]);
    expect(linesPerEntry(both, [], settings).map((l) => l.hours)).toEqual([0.17, 0.17]);
  });

  it("describes an entry by day, month and text, the project standing in for an empty text", () => {
    const lines = linesPerEntry([entry({}), entry({ date: "2025-12-31", description: "Fixed login" })], [], settings);
    expect(lines.map((l) => l.description)).toEqual(["07.03 \u00b7 Website", "31.12 \u00b7 Fixed login"]);
  });

  it("groups per project in order of first appearance and leaves out what is not billable", () => {
    const entries = [
      entry({ project: "B", minutes: 30 }),
      entry({ project: "A", minutes: 60 }),
      entry({ project: "C", minutes: 600, billable: false }),
      entry({ project: "B", minutes: 30 }),
    ];
    expect(linesPerProject(entries, [], settings).map((l) => [l.description, l.hours])).toEqual([
      ["B", 1],
      ["A", 1],
    ]);
    expect(linesPerEntry(entries, [], settings)).toHaveLength(3);
    expect(linesPerProject([entry({ billable: false })], [], settings)).toEqual([]);
  });

  it.each([
    ["the project's own rate", [project("Website", 950)], {}, 950],
    ["the default for a rate of 0", [project("Website", 0)], {}, 1200],
    ["the default for an unknown project", [project("Other", 950)], {}, 1200],
    ["the stored default", [], { biz_default_rate: "800" }, 800],
    ["0 for an empty default", [], { biz_default_rate: "" }, 0],
    ["0 for a default that is no number", [], { biz_default_rate: "abc" }, 0],
  ])("takes %s", (_label, projects, s, rate) => {
    const [line] = linesPerEntry([entry({ minutes: 90 })], projects, s);
    expect(line!.rate).toBe(rate);
    expect(line!.amount).toBe(1.5 * rate);
  });

  it.each([
    [30, 0.01, 0.01], // 0.5 × 0.01 = 0.005
    [21, 1249.5, 437.33], // 0.35 × 1249.5 = 437.325, whose binary product lies below the half
    [1, 0.5, 0.01], // 0.02 × 0.5 = 0.01
  ])("rounds %i minutes at %f to %f, halves away from zero", (minutes, rate, amount) => {
    const [line] = linesPerEntry([entry({ minutes })], [project("Website", rate)], settings);
    expect(line!.amount).toBe(amount);
  });
});

describe("invoiceTotals", () => {
  it.each([
    [[], 25, { subtotal: 0, vat: 0, total: 0 }],
    [[1000.5], 25, { subtotal: 1000.5, vat: 250.13, total: 1250.63 }],
    [[100.1], 25, { subtotal: 100.1, vat: 25.03, total: 125.13 }],
    [[100, 200.25], 0, { subtotal: 300.25, vat: 0, total: 300.25 }],
    [[0.1, 0.2], 12.5, { subtotal: 0.3, vat: 0.04, total: 0.34 }],
    [[0.005, 0.005], 25, { subtotal: 0.02, vat: 0.01, total: 0.03 }],
  ])("sums %j at %f %% in whole øre", (amounts, rate, totals) => {
    expect(invoiceTotals(amounts.map((amount) => ({ amount })), rate)).toEqual(totals);
  });

  /** A printed amount in whole øre: "1 234,50 kr" -> 123450. */
  const printedOre = (text: string) => Number(text.replace(/[\u00a0kr]/g, "").replace(",", ""));

  it.each([25, 15, 12, 12.5])("prints subtotal + VAT = total for every subtotal from 0,01 to 2 000,00 kr at %s percent", (rate) => {
    const wrong: string[] = [];
    for (let ore = 1; ore <= 200_000; ore++) {
      const t = invoiceTotals([{ amount: ore / 100 }], rate);
      const [sub, vat, total] = [t.subtotal, t.vat, t.total].map((x) => printedOre(formatMoney(x, "NOK")));
      // VAT in whole øre, halves up, by integer arithmetic on tenths of a percent.
      const expectedVat = Math.floor((2 * ore * rate * 10 + 1000) / 2000);
      if (sub !== ore || vat !== expectedVat || sub + vat !== total) wrong.push(`${ore}: ${sub} + ${vat} = ${total}`);
    }
    expect(wrong.slice(0, 5)).toEqual([]);
  });

  it.each([1200, 1450, 1249.5, 999.99, 333.33, 0.01])("bills every minute count up to 10 h at the rate %s as the rounded hours × rate", (rate) => {
    const wrong: string[] = [];
    const rateOre = Math.round(rate * 100);
    for (let minutes = 1; minutes <= 600; minutes++) {
      const [line] = linesPerEntry([entry({ minutes })], [project("Website", rate)], {});
      const hundredths = Math.round(line!.hours * 100);
      const expected = Math.floor((2 * hundredths * rateOre + 100) / 200);
      if (printedOre(formatMoney(line!.amount, "NOK")) !== expected || line!.amount !== expected / 100) {
        wrong.push(`${minutes} min: ${line!.amount}, expected ${expected / 100}`);
      }
    }
    expect(wrong.slice(0, 5)).toEqual([]);
  });
});

describe("formatMoney", () => {
  it.each([
    [1234.5, "NOK", "1\u00a0234,50\u00a0kr"],
    [250.125, "NOK", "250,13\u00a0kr"],
    [1250.625, "NOK", "1\u00a0250,63\u00a0kr"],
    [0, "NOK", "0,00\u00a0kr"],
    [-1234.5, "NOK", "\u22121\u00a0234,50\u00a0kr"],
    [0.125, "NOK", "0,13\u00a0kr"],
    [999999.995, "NOK", "1\u00a0000\u00a0000,00\u00a0kr"],
    [1.005, "NOK", "1,01\u00a0kr"],
    [0.285, "NOK", "0,29\u00a0kr"],
    [-0.005, "NOK", "\u22120,01\u00a0kr"],
    [-0.004, "NOK", "0,00\u00a0kr"],
    [-0.125, "NOK", "\u22120,13\u00a0kr"],
    [1234.5, "EUR", "1\u00a0234,50\u00a0€"],
    [1234567.891, "USD", "1\u00a0234\u00a0567,89\u00a0USD"],
    [12, "kroner", "12,00\u00a0kroner"],
  ])("shows %f %s as %j", (amount, currency, text) => {
    expect(formatMoney(amount, currency)).toBe(text);
  });
});

describe("invoicing settings", () => {
  it.each([
    [{}, "biz_vat_rate", "25"],
    [{ biz_vat_rate: "" }, "biz_vat_rate", ""],
    [{ biz_vat_rate: "15" }, "biz_vat_rate", "15"],
    [{}, "no_such_key", ""],
  ])("%j reads %s as %j", (s, key, value) => {
    expect(settingOrDefault(s, key)).toBe(value);
  });

  it.each([
    ["12.5", 12.5],
    [" 30 ", 30],
    ["", -1],
    ["abc", -1],
    ["12abc", -1],
    ["0x10", -1],
    ["1e400", -1],
    ["-3", -3],
  ])("reads %j as the number %f (bad gives the fallback)", (text, n) => {
    expect(settingNumber({ k: text }, "k", -1)).toBe(n);
  });

  it.each([
    ["1001", 1001],
    ["1001.5", 7],
    ["9007199254740993", 7],
    ["", 7],
  ])("reads %j as the whole number %i", (text, n) => {
    expect(settingInteger({ k: text }, "k", 7)).toBe(n);
  });
});
