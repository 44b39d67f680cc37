// Every number field of the projects, entries, invoices and settings views, in
// Chromium: what is typed, typed over a selection, pasted or dropped is either read
// as the number it says (and the field's rule holds, rounds or falls back) or
// refused whole; a key is never taken out of the middle of what was typed.
import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { openApp, type OpenApp } from "./support/app";
import { NUMBER_FIELD_CASES, runNumberEdits, type FieldDriver, type FieldView } from "./support/numberFieldEdits";

let app: OpenApp;
let page: Page;

beforeAll(async () => {
  app = await openApp({ reducedMotion: true, permissions: ["clipboard-read", "clipboard-write"] });
  page = app.page;
  const analyze = page.locator("header button:enabled", { hasText: "Analyze day" });
  await analyze.click();
  await page.getByTestId("entry-row").first().waitFor();
});

afterAll(async () => {
  await app?.close();
});

const nav = (name: string) => page.getByRole("navigation", { name: "Main" }).getByRole("button", { name, exact: true });

/** Brings a field up and gives it, with the step that puts it away again. */
interface Reach {
  open(): Promise<Locator>;
  close(): Promise<void>;
}

const projectField = (label: string): Reach => ({
  async open() {
    await nav("Projects").click();
    await page.locator("main").getByRole("button").filter({ hasNotText: "New project" }).first().click();
    return page.getByRole("dialog", { name: "Edit project" }).getByLabel(label);
  },
  close: () => page.getByRole("dialog", { name: "Edit project" }).getByRole("button", { name: "Cancel" }).click(),
});

const inlineMinutes: Reach = {
  async open() {
    await nav("Today").click();
    const row = page.getByTestId("entry-row").first();
    await row.hover();
    await row.getByRole("button", { name: "Edit entry" }).click();
    return page.getByLabel("Minutes", { exact: true });
  },
  close: () => page.getByRole("button", { name: "Cancel", exact: true }).click(),
};

const dialogMinutes: Reach = {
  async open() {
    await nav("Today").click();
    await page.getByTestId("entry-row").filter({ has: page.getByRole("button", { name: "Approve entry" }) }).first().locator("p").first().click();
    return page.getByRole("dialog", { name: "Entry details" }).getByLabel("Minutes");
  },
  close: () => page.keyboard.press("Escape"),
};

const invoiceField = (label: string): Reach => ({
  async open() {
    await nav("Invoices").click();
    await page.getByRole("button", { name: "New invoice" }).click();
    const editor = page.getByRole("dialog", { name: "New invoice" });
    // Collecting the client's hours replaces the lines: add one once it found none.
    await editor.getByText(/^No approved billable hours/).waitFor();
    await editor.getByText("collecting hours", { exact: false }).waitFor({ state: "hidden" });
    await editor.getByRole("button", { name: "Add line" }).click();
    return editor.getByLabel(label, { exact: true }).last();
  },
  close: () => page.getByRole("dialog", { name: "New invoice" }).getByRole("button", { name: "Cancel" }).click(),
});

const settingField = (label: string): Reach => ({
  async open() {
    await nav("Settings").click();
    await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "Invoicing" }).click();
    return page.getByLabel(label, { exact: true });
  },
  close: async () => {},
});

async function paste(field: Locator, text: string) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await field.selectText();
  await page.keyboard.press("Control+V");
}

/** Drags a text from outside the page's views and drops it onto the field's end. */
async function drop(field: Locator, text: string) {
  await page.evaluate((t) => {
    const source = document.createElement("span");
    source.id = "drag-source";
    source.textContent = t;
    Object.assign(source.style, { position: "fixed", left: "8px", bottom: "8px", zIndex: "9999", fontSize: "20px", background: "white" });
    document.body.append(source);
    getSelection()!.selectAllChildren(source);
  }, text);
  const from = (await page.locator("#drag-source").boundingBox())!;
  const to = (await field.boundingBox())!;
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(to.x + to.width - 4, to.y + to.height / 2, { steps: 8 });
  await page.mouse.up();
  await page.evaluate(() => document.getElementById("drag-source")?.remove());
}

const REACH: Record<FieldView, (label: string) => Reach> = {
  project: projectField,
  "entry row": () => inlineMinutes,
  "entry details": () => dialogMinutes,
  invoice: invoiceField,
  settings: settingField,
};

function driver(field: Locator): FieldDriver {
  return {
    value: () => field.inputValue(),
    typeOverAll: async (keys) => {
      await field.selectText();
      await field.pressSequentially(keys);
    },
    retype: async (keys) => {
      await field.fill("");
      await field.pressSequentially(keys);
    },
    typeBeforeLast: async (keys) => {
      await field.press("End");
      await field.press("ArrowLeft");
      await field.pressSequentially(keys);
    },
    paste: (text) => paste(field, text),
    drop: (text) => drop(field, text),
    commit: () => field.evaluate((el) => (el as HTMLInputElement).blur()),
  };
}

describe("number fields in Chromium", () => {
  it.each(NUMBER_FIELD_CASES.map((c) => [c.name, c] as const))("%s: typed, typed over a selection, pasted and dropped", async (_name, c) => {
    const reach = REACH[c.view](c.label);
    await runNumberEdits(driver(await reach.open()), c);
    await reach.close();
    expect(app.browser.pageErrors).toEqual([]);
  });

  it("stores what the settings' fields read", async () => {
    const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem("pelmor.settings") ?? "{}") as Record<string, string>);
    const s = await stored();
    expect([s.biz_default_rate, s.biz_vat_rate, s.biz_payment_days, s.invoice_next_number]).toEqual(["125", "100", "125", "125"]);
  });
});
