// Every number field of the projects, entries, invoices and settings views in the
// real desktop window (WebKitGTK): typed keys, keys over a selection and a paste from
// the system clipboard are read as the number they say or refused whole, never with
// a key taken out of the middle. (Drops are tested in Chromium: an X pointer driven
// by xdotool starts no drag in this window.)
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from "vitest";
import { NUMBER_FIELD_CASES, runNumberEdits, type FieldDriver, type FieldView } from "./support/numberFieldEdits";
import type { Element } from "./webkitDriver";
import { eveningZone, openWebKitWindow, type WebKitWindow } from "./webkitWindow";

let win: WebKitWindow;

beforeAll(async () => {
  win = await openWebKitWindow({ name: "number fields", env: { TZ: eveningZone() } });
  await (await win.button("Load a sample day")).click();
  const analyze = await win.button("Analyze day");
  await win.until(`return [...document.querySelectorAll("header button")].some((b) => b.textContent.includes("Analyze day") && !b.disabled)`, "Analyze day to be enabled");
  await analyze.click();
  await win.byName("button", "Re-analyze day", { timeoutMs: 60_000 });
}, 180_000);

afterAll(async () => {
  await win?.close();
});

const CTRL = "\uE009";
const LEFT = "\uE012";
const END = "\uE010";

const nav = async (name: string) => (await win.byName("nav[aria-label=Main] button", name)).click();
const clickIn = (script: string) => win.session.run(`const el = ${script}; el.scrollIntoView({ block: "center" }); el.click();`);

/** Brings up the view that holds the field and gives the field; the second step puts it away. */
const REACH: Record<FieldView, { open(label: string): Promise<Element>; close(): Promise<void> }> = {
  project: {
    async open(label) {
      await nav("Projects");
      await clickIn(`[...document.querySelectorAll("main button")].find((b) => !/New project/.test(b.textContent))`);
      return (await win.waitFor("[role=dialog][aria-label='Edit project']")).find(`[id='${await labelFor(label)}']`);
    },
    close: async () => void (await (await win.byName("[role=dialog] button", "Cancel")).click()),
  },
  "entry row": {
    async open() {
      await nav("Today");
      await clickIn(`document.querySelector("[data-testid=entry-row] [aria-label='Edit entry']")`);
      return win.waitFor("[data-testid=entry-row] input[aria-label=Minutes], [data-holds-input] input[aria-label=Minutes]");
    },
    close: async () => void (await (await win.byName("button", "Cancel")).click()),
  },
  "entry details": {
    async open() {
      await nav("Today");
      await clickIn(`[...document.querySelectorAll("[data-testid=entry-row]")].find((r) => r.querySelector("[aria-label='Approve entry']")).querySelector("p")`);
      return (await win.waitFor("[role=dialog][aria-label='Entry details']")).find("input[aria-label=Minutes]");
    },
    close: () => win.session.keys("\uE00C"),
  },
  invoice: {
    async open(label) {
      await nav("Invoices");
      await (await win.button("New invoice")).click();
      // Collecting the client's hours replaces the lines: add one once it found none.
      await win.settle();
      await win.until(`const t = document.body.textContent; return t.includes("No approved billable hours") && !t.includes("collecting hours")`, "the hours to be collected");
      await (await win.button("Add line")).click();
      const fields = await win.session.findAll(`[role=dialog][aria-label='New invoice'] input[aria-label='${label}']`);
      return fields[fields.length - 1]!;
    },
    close: async () => void (await (await win.byName("[role=dialog] button", "Cancel")).click()),
  },
  settings: {
    async open(label) {
      await nav("Settings");
      await (await win.byName("nav[aria-label='Settings sections'] button", "Invoicing")).click();
      return win.session.find(`[id='${await labelFor(label)}']`);
    },
    close: async () => {},
  },
};

/** The id of the field the label with this text names. */
const labelFor = (text: string) =>
  win.until<string>(`return [...document.querySelectorAll("label")].find((l) => l.textContent.replace(/\\s+/g, " ").trim() === ${JSON.stringify(text)})?.htmlFor`, `the label ${text}`);

async function chord(...keys: string[]) {
  const actions = [...keys.map((value) => ({ type: "keyDown", value })), ...keys.reverse().map((value) => ({ type: "keyUp", value }))];
  await win.session.send("POST", "actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  await win.session.send("DELETE", "actions");
}

function driver(field: Element): FieldDriver {
  const focusAll = () => win.session.run("arguments[0].focus(); arguments[0].select();", field);
  return {
    value: () => field.property<string>("value"),
    typeOverAll: async (keys) => {
      await focusAll();
      await win.session.keys(keys);
    },
    retype: async (keys) => {
      await focusAll();
      await win.session.keys("\uE003");
      await win.session.keys(keys);
    },
    typeBeforeLast: async (keys) => win.session.keys(END + LEFT + keys),
    paste: async (text) => {
      await win.session.run(`return window.__PELMOR__.post({ cmd: "clipboard:write_text", args: { text: arguments[0] } })`, text);
      await focusAll();
      await chord(CTRL, "v");
    },
    commit: () => win.session.run("arguments[0].blur();", field),
  };
}

const storedSettings = () =>
  win.session.run<Record<string, string>>(`return window.__PELMOR__.post({ cmd: "get_settings", args: {} }).then((r) => r.ok)`);

describe("number fields in the real window", () => {
  it.each(NUMBER_FIELD_CASES.map((c) => [c.name, c] as const))("%s: typed, typed over a selection and pasted", { timeout: 90_000 }, async (name, c) => {
    onTestFailed(async () => void (await win.shot(`${name} failed`)));
    const reach = REACH[c.view];
    await runNumberEdits(driver(await reach.open(c.label)), c);
    await win.shot(name);
    await reach.close();
  });

  it("stores what the settings' fields read", async () => {
    const s = await storedSettings();
    expect([s.biz_default_rate, s.biz_vat_rate, s.biz_payment_days, s.invoice_next_number]).toEqual(["125", "100", "125", "125"]);
  });
});
