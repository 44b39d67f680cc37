// buildInvoicePdf with the product logo: a 1-line invoice (target ≤ 10 ms), 60
// lines (≤ 30 ms), and a 40,000-character description, client and bill-to
// (≤ 200 ms). Prints the median and p95 of many runs; asserts nothing.
import { buildInvoicePdf, type InvoiceRecord } from "../../ui/invoices/invoicePdf";
import { serializeInvoiceLines, type InvoiceLine } from "../../ui/invoices/lines";
import { invoiceTotals } from "../../ui/invoices/totals";

const settings = {
  biz_name: "Fjordlys Consulting AS",
  biz_orgnr: "912 345 678",
  biz_address: "Storgata 1\n0155 Oslo",
  biz_email: "post@fjordlys.no",
  biz_bank_account: "1234.56.78903",
};

function invoice(lines: InvoiceLine[], client = "Nordlys Studio AS", billTo = "Nordlys Studio AS\nKirkegata 5\n0153 Oslo"): InvoiceRecord {
  return {
    number: 1001,
    client,
    bill_to: billTo,
    issue_date: "2026-03-31",
    due_date: "2026-04-14",
    currency: "NOK",
    vat_rate: 25,
    lines: serializeInvoiceLines(lines),
    ...invoiceTotals(lines, 25),
  };
}

const line = (description: string): InvoiceLine => ({ description, hours: 1.5, rate: 1250, amount: 1875 });
const long = (n: number) => "Forside i Figma, komponenter og nettside for Nordlys. ".repeat(Math.ceil(n / 54)).slice(0, n);

/** Milliseconds of each of `runs` builds, after three to warm up. */
async function buildTimes(record: InvoiceRecord, runs: number): Promise<number[]> {
  for (let i = 0; i < 3; i++) await buildInvoicePdf(record, settings);
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await buildInvoicePdf(record, settings);
    times.push(performance.now() - start);
  }
  return times.sort((a, b) => a - b);
}

const cases: [name: string, record: InvoiceRecord, goalMs: number, runs: number][] = [
  ["invoice PDF: 1 line", invoice([line("03.03 · Forside i Figma")]), 10, 60],
  [
    "invoice PDF: 60 lines",
    invoice(Array.from({ length: 60 }, (_, i) => line(`${String((i % 28) + 1).padStart(2, "0")}.03 · Komponenter ${i}`))),
    30,
    30,
  ],
  ["invoice PDF: 40,000-character texts", invoice([line(long(40_000))], long(40_000), long(40_000)), 200, 10],
];

for (const [name, record, goalMs, runs] of cases) {
  const times = await buildTimes(record, runs);
  const at = (q: number) => times[Math.min(times.length - 1, Math.floor(times.length * q))]!.toFixed(2);
  const verdict = Number(at(0.5)) <= goalMs ? "within" : "OVER";
  console.log(`${name.padEnd(44)} median ${at(0.5)} ms, p95 ${at(0.95)} ms (${verdict} ${goalMs} ms)`);
}
