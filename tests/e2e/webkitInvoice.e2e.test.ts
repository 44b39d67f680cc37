// Invoicing in the real desktop window: approved sample-day hours become an
// invoice, the PDF goes to the path the (test build's) save dialog answers, poppler
// reads it, and the billed entries are stored as exported.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from "vitest";
import type { Invoice } from "../../ui/store/types";
import { analyzeSampleDay, openSavingWindow, resizeWindow, todaysEntries, type WebKitWindow } from "./webkitWindow";

let win: WebKitWindow;
let saveDir: string;
let close = async () => {};

beforeAll(async () => {
  ({ win, saveDir, close } = await openSavingWindow("invoices"));
}, 120_000);

afterAll(() => close());

const storedEntries = () => todaysEntries(win);

const resize = (width: number, height: number) => resizeWindow(win, width, height);

describe("invoicing in the real window", () => {
  it("bills a client's approved hours into a PDF at the dialog's path and marks them exported", { timeout: 240_000 }, async () => {
    onTestFailed(async () => void (await win.shot("failed")));
    await analyzeSampleDay(win);
    await (await win.button("Approve all")).click();
    await expect.poll(async () => (await storedEntries()).filter((e) => e.status === "approved").length, { timeout: 15_000 }).toBeGreaterThan(1);
    const billed = (await storedEntries()).filter((e) => e.status === "approved" && e.client === "ACME AS");
    expect(billed.length).toBeGreaterThan(0);

    await (await win.button("Invoices")).click();
    await win.byName("h2", "No invoices yet");
    await win.shot("invoices empty");

    await (await win.button("New invoice")).click();
    await win.waitFor("[role=dialog][aria-label='New invoice']");
    await expect.poll(async () => (await win.session.findAll("input[aria-label='Line description']")).length, { timeout: 30_000 }).toBe(billed.length);
    // The description takes the room the editor has, at the working and the smallest size.
    const widths = () =>
      win.session.run<{ window: number; description: number; hours: number }>(`
        const width = (css) => document.querySelector(css).getBoundingClientRect().width;
        return { window: innerWidth, description: width("input[aria-label='Line description']"), hours: width("input[aria-label=Hours]") };
      `);
    const working = await widths();
    expect(working.window).toBe(1100);
    expect(working.description).toBeGreaterThan(480);
    await resize(880, 600);
    const smallest = await widths();
    expect(smallest.description).toBeGreaterThan(400);
    expect(smallest.hours).toBe(working.hours);
    await resize(1100, 720);
    await win.shot("new invoice");

    await (await win.button("Create & save PDF")).click();
    await win.byName("h2", "Invoice #1001 created", { timeoutMs: 30_000 });
    await win.byName("p", "The PDF is saved and ready to send to your client.");
    await win.button("Show in folder");
    await win.shot("invoice created");

    const file = join(saveDir, "faktura-1001-ACME-AS.pdf");
    expect(existsSync(file)).toBe(true);
    expect(execFileSync("pdfinfo", [file], { encoding: "utf8" })).toMatch(/^Title:\s+FAKTURA 1001$/m);
    expect(execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" })).toContain("ACME AS");
    const after = await storedEntries();
    for (const e of billed) expect(after.find((x) => x.id === e.id)?.status).toBe("exported");

    await (await win.button("Done")).click();
    await (await win.button("Draft")).click();
    await win.waitFor("[role=menu]");
    await win.shot("status menu");
    await (await win.byName("[role=menuitemradio]", "Sent")).click();
    await win.button("Sent");
    await win.shot("sent");

    await (await win.waitFor("[role=button][title='Edit invoice']")).click();
    await win.waitFor("[role=dialog][aria-label='Edit invoice']");
    await win.shot("edit invoice");
  });

  it("keeps the editor's controls in place when its lines make it scroll", { timeout: 60_000 }, async () => {
    onTestFailed(async () => void (await win.shot("controls moved")));
    const place = () =>
      win.session.run<{ client: number; remove: number; scrolls: boolean }>(`
        const box = [...document.querySelectorAll("[role=dialog][aria-label='Edit invoice'] *")].find((el) => /auto|scroll/.test(getComputedStyle(el).overflowY));
        const x = (css) => Math.round(document.querySelector(css).getBoundingClientRect().right);
        return { client: x("#invoice-client"), remove: x("[aria-label='Remove line']"), scrolls: box.scrollHeight > box.clientHeight };
      `);
    const before = await place();
    expect(before.scrolls).toBe(false);
    for (let i = 0; i < 12 && !(await place()).scrolls; i++) await (await win.button("Add line")).click();
    const after = await place();
    expect(after.scrolls).toBe(true);
    expect({ client: after.client, remove: after.remove }).toEqual({ client: before.client, remove: before.remove });
    await win.shot("edit invoice scrolling");
  });

  it("takes a rate and hours with a decimal point or comma as typed, never ten times off", { timeout: 60_000 }, async () => {
    onTestFailed(async () => void (await win.shot("decimals typed")));
    // A fresh form: the lines added above go with Cancel.
    await (await win.byName("[role=dialog][aria-label='Edit invoice'] button", "Cancel")).click();
    await win.until(`return !document.querySelector("[role=dialog]")`, "the editor to close");
    await (await win.waitFor("[role=button][title='Edit invoice']")).click();
    const dialog = await win.waitFor("[role=dialog][aria-label='Edit invoice']");
    const rate = await dialog.find("input[aria-label='Hourly rate']");
    const hours = await dialog.find("input[aria-label=Hours]");
    const retype = async (field: typeof rate, keys: string) => {
      await field.clear();
      await field.click();
      await win.session.keys(keys);
    };
    const amount = () => win.session.run<string>(`return arguments[0].nextElementSibling.textContent.replace(/\\s/g, " ")`, rate);
    // The rate's step is 50, yet a rate is a decimal number.
    expect(await rate.property("step")).toBe("50");
    await retype(rate, "95.5");
    expect(await rate.property("value")).toBe("95.5");
    // A negative number may be typed; hours never go below 0.
    await retype(hours, "-2");
    expect(await hours.property("value")).toBe("-2");
    expect(await amount()).toBe("0,00 kr");
    // The comma is the decimal point: never dropped (955), nor the field emptied.
    await retype(rate, "95,5");
    await retype(hours, "1,5");
    expect([await rate.property("value"), await hours.property("value")]).toEqual(["95.5", "1.5"]);
    expect(await amount()).toBe("143,25 kr");
    await win.shot("decimals typed with a comma");
    await resize(880, 600);
    await win.shot("decimals typed at 880x600");
    await resize(1100, 720);
    await (await win.byName("[role=dialog] button", "Save changes")).click();
    await win.until(`return !document.querySelector("[role=dialog]")`, "the editor to close");
    const invoices = await win.session.run<Invoice[]>(`return window.__PELMOR__.post({ cmd: "list_invoices", args: {} }).then((r) => r.ok)`);
    expect(JSON.parse(invoices[0]!.lines)[0]).toMatchObject({ hours: 1.5, rate: 95.5, amount: 143.25 });
  });
});
