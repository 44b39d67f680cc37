// First run and the settings view in the real desktop window: onboarding in its small
// window, its choices stored (launch at login as the autostart entry, the reminder in
// the settings the view shows), then every section of the settings view.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from "vitest";
import { openWebKitWindow, type WebKitWindow } from "./webkitWindow";

let win: WebKitWindow;

beforeAll(async () => {
  win = await openWebKitWindow({ name: "settings", onboarding: true });
}, 120_000);

afterAll(async () => {
  await win?.close();
});

/** aria-checked of the switch with that name. */
const checked = (name: string) =>
  win.session.run<string | null>(
    `return [...document.querySelectorAll("[role=switch]")].find((e) => e.getAttribute("aria-label") === arguments[0])?.getAttribute("aria-checked") ?? null`,
    name,
  );

/** Types into a time field as the page sees typing (React listens to input events). */
const setTime = (value: string) =>
  win.session.run(
    `const input = document.querySelector("input[aria-label='Reminder time']");
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, arguments[0]);
     input.dispatchEvent(new Event("input", { bubbles: true }));`,
    value,
  );

const windowSize = () => win.session.run<{ w: number; h: number }>("return { w: window.innerWidth, h: window.innerHeight }");

describe("first run and settings in the real window", () => {
  it("walks through onboarding, stores its choices and shows them in settings", { timeout: 240_000 }, async () => {
    onTestFailed(async () => void (await win.shot("failed")));
    await win.waitFor("[role=dialog][aria-label='Welcome to Pelmor']");
    await expect.poll(async () => (await windowSize()).w, { timeout: 20_000 }).toBe(460);
    await win.shot("onboarding welcome");
    await (await win.button("Get started")).click();
    await win.waitFor("input[aria-label='Reminder time']");
    await setTime("17:45");
    await win.shot("onboarding access");
    await (await win.byName("button", "Continue")).click();
    await win.shot("onboarding all set");
    await (await win.button("Start tracking")).click();
    await win.until(`return !document.querySelector("[role=dialog][aria-label='Welcome to Pelmor']")`, "onboarding to close");
    await expect.poll(async () => (await windowSize()).w, { timeout: 20_000 }).toBe(1100);

    const entry = join(win.home, ".config/autostart/Pelmor.desktop");
    expect(existsSync(entry)).toBe(true);
    expect(readFileSync(entry, "utf8")).toMatch(/^Exec="\/.+pelmor[^"]*"$/m);

    await (await win.byName("nav[aria-label=Main] button", "Settings")).click();
    await win.waitFor("nav[aria-label='Settings sections']");
    await win.shot("settings ai");
    await (await win.byName("nav[aria-label='Settings sections'] button", "General")).click();
    await win.byName("[role=switch]", "Daily reminder");
    expect(await checked("Daily reminder")).toBe("true");
    const shownTime = await win.session.run<string>(`return document.querySelector("input[aria-label='Reminder time']").value`);
    expect(shownTime).toBe("17:45");
    const login = await win.byName("[role=switch]", "Start Pelmor at login");
    await expect.poll(() => checked("Start Pelmor at login")).toBe("true");
    await win.shot("settings general");
    await login.click();
    await expect.poll(() => existsSync(entry), { timeout: 10_000 }).toBe(false);

    for (const section of ["Tracking", "Privacy", "Calendar", "Invoicing", "Data"]) {
      await (await win.byName("nav[aria-label='Settings sections'] button", section)).click();
      await win.waitFor(`section[aria-label='${section}']`);
      await win.shot(`settings ${section.toLowerCase()}`);
    }
    await (await win.byName("nav[aria-label='Settings sections'] button", "Invoicing")).click();
    await (await win.byName("button", "Currency")).click();
    await win.waitFor("[role=listbox]");
    await win.shot("settings currency dropdown");
  });
});
