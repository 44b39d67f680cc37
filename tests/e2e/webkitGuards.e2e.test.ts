// Guards against losing records in the real desktop window (WebKitGTK): a number
// field refuses letters as they are typed, and clearing a day that holds activity
// and entries asks first, at the working size and at the smallest one; a feed address
// that is not used says why.
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from "vitest";
import { KEY } from "./webkitDriver";
import { analyzeSampleDay, eveningZone, openWebKitWindow, resizeWindow, todaysEntries, type WebKitWindow } from "./webkitWindow";

let win: WebKitWindow;

beforeAll(async () => {
  // Evening where the window runs, so the sample day lies wholly before now.
  win = await openWebKitWindow({ name: "guards", env: { TZ: eveningZone() } });
}, 120_000);

afterAll(async () => {
  await win?.close();
});

const storedEntries = () => todaysEntries(win);
const resize = (width: number, height: number) => resizeWindow(win, width, height);
const confirmText = () => win.session.run<string | null>(`return document.querySelector("[role=alertdialog]")?.textContent ?? null`);

describe("guards in the real window", () => {
  it("keeps letters out of the minutes and asks before clearing a day", { timeout: 240_000 }, async () => {
    onTestFailed(async () => void (await win.shot("failed")));
    // An empty day loads the sample day at once.
    await analyzeSampleDay(win);

    const suggested = (await storedEntries()).find((e) => e.status === "suggested")!;
    await (await win.byName("[data-testid=entry-row] .truncate.font-bold", suggested.project)).click();
    const dialog = await win.waitFor("[role=dialog][aria-label='Entry details']");
    const minutes = await dialog.find("input[aria-label=Minutes]");
    await minutes.click();
    // A minus after the digits cannot stand either; an "e" could (an exponent), so it
    // is not among the keys here. The rest of the number grammar: webkitNumberFields.
    await win.session.keys("abc-x+");
    expect(await minutes.property("value")).toBe(String(suggested.minutes));
    await win.session.keys("5");
    expect(await minutes.property("value")).toBe(`${suggested.minutes}5`);
    await win.shot("minutes after abc and 5");
    await (await win.byName("[role=dialog] button", "Save changes")).click();
    await expect
      .poll(async () => (await storedEntries()).find((e) => e.id === suggested.id)?.minutes, { timeout: 15_000 })
      .toBe(suggested.minutes * 10 + 5);

    await (await win.byName("nav[aria-label=Main] button", "Settings")).click();
    await (await win.byName("nav[aria-label='Settings sections'] button", "Data")).click();
    const entries = (await storedEntries()).length;
    for (const [width, height] of [[1100, 720], [880, 600]] as const) {
      await resize(width, height);
      await expect.poll(() => win.session.run<number>("return window.innerWidth"), { timeout: 10_000 }).toBe(width);
      await (await win.button("Clear current day")).click();
      await win.waitFor("[role=alertdialog]");
      expect(await confirmText()).toMatch(new RegExp(`^Clear today\\? \\d+ activities and ${entries} entries will be deleted\\.CancelClear day$`));
      await win.shot(`clear question ${width}x${height}`);
      // Cancel holds the focus: Enter keeps the day.
      await win.session.keys(KEY.enter);
      await win.until(`return !document.querySelector("[role=alertdialog]")`, "the question to close");
      expect(await storedEntries()).toHaveLength(entries);
    }
    await (await win.button("Clear current day")).click();
    await (await win.byName("[role=alertdialog] button", "Clear day")).click();
    await expect.poll(async () => (await storedEntries()).length, { timeout: 15_000 }).toBe(0);
    await win.byName("[role=status]", "Day cleared.");
    await win.shot("day cleared");

    // A feed address off the allow-list says why it is not used, once the edit ends.
    await (await win.byName("nav[aria-label='Settings sections'] button", "Calendar")).click();
    const feed = await win.waitFor("input[placeholder$='basic.ics']");
    await feed.click();
    await win.session.keys(`https://cal.fastmail.com/feed.ics${KEY.tab}`);
    await win.byName("p", "Not used: cal.fastmail.com is not among the calendar services Pelmor may reach (Google Calendar, Outlook and iCloud).");
    await win.shot("feed address not used");
  });
});
