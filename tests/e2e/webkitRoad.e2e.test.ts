// The main road in the real desktop window (WebKitGTK, driven over WebDriver): the
// sample day, Analyze, approve, an edit in the entry details dialog, export. The
// store is read back through the page's own bridge; a screenshot of the window is
// saved at every step.
import { afterAll, beforeAll, describe, expect, it, onTestFailed } from "vitest";
import { eveningZone, openWebKitWindow, todaysEntries, type WebKitWindow } from "./webkitWindow";

let win: WebKitWindow;

beforeAll(async () => {
  // Evening where the window runs, so the sample day lies wholly before now.
  win = await openWebKitWindow({ name: "main road", env: { TZ: eveningZone() } });
}, 120_000);

afterAll(async () => {
  await win?.close();
});

const storedEntries = () => todaysEntries(win);

describe("the main road in the real window", () => {
  it("loads the sample day, analyses, approves, edits in the details dialog and exports", { timeout: 240_000 }, async () => {
    onTestFailed(async () => void (await win.shot("failed")));
    await (await win.button("Load a sample day")).click();
    const analyze = await win.button("Analyze day");
    await expect.poll(() => analyze.enabled(), { timeout: 30_000 }).toBe(true);
    await win.shot("sample day");

    await analyze.click();
    await win.byName("button", "Re-analyze day", { timeoutMs: 60_000 });
    const rows = await win.session.findAll("[data-testid=entry-row]");
    expect(rows.length).toBeGreaterThan(1);
    await win.shot("analyzed");

    await (await win.byName("button", "Approve entry")).click();
    await win.byName("button", "Approved — click to undo");
    const approved = (await storedEntries()).filter((e) => e.status === "approved");
    expect(approved).toHaveLength(1);
    await win.shot("approved");

    // A still suggested entry opens its details dialog on a click on the row's text.
    const suggested = (await storedEntries()).find((e) => e.status === "suggested")!;
    const row = await win.byName("[data-testid=entry-row] .truncate.font-bold", suggested.project);
    await row.click();
    const dialog = await win.waitFor("[role=dialog][aria-label='Entry details']");
    const minutes = await dialog.find("input[aria-label=Minutes]");
    await minutes.clear();
    await minutes.type(String(suggested.minutes + 15));
    const description = await dialog.find("textarea[aria-label='Entry description']");
    await description.clear();
    await description.type("Checkout review with the client");
    await win.shot("details dialog edited");
    await (await win.byName("[role=dialog] button", "Save changes")).click();
    await win.until("return !document.querySelector(\"[role=dialog][aria-label='Entry details']\")", "the dialog to close");
    await expect
      .poll(async () => (await storedEntries()).find((e) => e.id === suggested.id), { timeout: 15_000 })
      .toMatchObject({ minutes: suggested.minutes + 15, description: "Checkout review with the client" });
    await win.shot("edited");

    await (await win.button("Export")).click();
    const exportDialog = await win.waitFor("[role=dialog][aria-label='Export entries']");
    expect(await (await exportDialog.find("input[type=checkbox]")).property("checked")).toBe(true);
    await win.shot("export dialog");
    await (await win.byName("[role=dialog] button", "Copy to clipboard")).click();
    await win.byName("[role=status]", "1 entry (CSV) copied to clipboard.");
    await expect
      .poll(async () => (await storedEntries()).find((e) => e.id === approved[0]!.id)?.status, { timeout: 15_000 })
      .toBe("exported");
    expect(await win.x11("xclip", ["-o", "-selection", "clipboard"])).toMatch(/^date,project,client,description,hours,billable\n/);
    await win.shot("exported");
  });
});
