import { describe, expect, it } from "vitest";
import { billToLines, paginateInvoiceLines, sellerLines, tableStartY } from "./invoiceLayout";
import type { InvoiceLine } from "./lines";

const lines = (n: number): InvoiceLine[] =>
  Array.from({ length: n }, (_, i) => ({ description: `L${i + 1}`, hours: 1, rate: 1, amount: 1 }));

describe("paginateInvoiceLines", () => {
  it.each([
    [0, [0], false],
    [18, [18], false],
    [19, [19], true],
    [20, [19, 1], false],
    [44, [19, 25], true],
    [45, [19, 25, 1], false],
  ])("%i lines under short header blocks fall as %j, totals on a fresh page: %s", (n, counts, fresh) => {
    const layout = paginateInvoiceLines(lines(n), 3, 0);
    expect(layout.pages.map((p) => p.length)).toEqual(counts);
    expect(layout.totalsOnFreshPage).toBe(fresh);
    expect(layout.pages.flat().map((l) => l.description)).toEqual(lines(n).map((l) => l.description));
  });

  it("starts the table at 638.39 under short blocks and lower for every extra seller or bill-to line", () => {
    expect(tableStartY(0, 0)).toBeCloseTo(638.39, 6);
    expect(tableStartY(3, 0)).toBeCloseTo(638.39, 6);
    expect(tableStartY(4, 0)).toBeCloseTo(626.89, 6);
    expect(tableStartY(3, 2)).toBeCloseTo(615.39, 6);
  });

  it("leaves page 1 without rows when the header blocks push the first line below the threshold", () => {
    const layout = paginateInvoiceLines(lines(2), 22, 20);
    expect(layout.pages.map((p) => p.length)).toEqual([0, 2]);
  });
});

describe("header blocks", () => {
  it("lists org number, every non-empty address line untrimmed, then the e-mail", () => {
    const settings = { biz_orgnr: "912 345 678", biz_address: "Gate 1\n\n 0150 Oslo ", biz_email: "a@b.no" };
    expect(sellerLines(settings, "nb")).toEqual(["Org.nr. 912 345 678", "Gate 1", " 0150 Oslo ", "a@b.no"]);
    expect(sellerLines(settings, "en")[0]).toBe("Org no. 912 345 678");
    expect(sellerLines({}, "nb")).toEqual([]);
  });

  it("keeps a carriage return in a bill-to line so it prints as ?", () => {
    expect(billToLines({ bill_to: "Street 1\r\n0123 Oslo\n" })).toEqual(["Street 1\r", "0123 Oslo"]);
  });
});
