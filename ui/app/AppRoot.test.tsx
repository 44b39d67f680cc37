import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { ShellBridge } from "../api/bridge";
import { LocalStorageBackend } from "../store/localStorageBackend";
import { dayBounds, todayKey } from "../kit/format";

// The whole root in the shell on fake timers: the day view must follow the clock even
// though every poll brings the same data.
function shellBackend(): LocalStorageBackend {
  const items = new Map<string, string>();
  const storage = { getItem: (k: string) => items.get(k) ?? null, setItem: (k: string, v: string) => void items.set(k, v) } as Storage;
  const b = new LocalStorageBackend(storage);
  Object.defineProperty(b, "live", { value: true });
  return b;
}

async function openRoot(at: Date) {
  vi.setSystemTime(at);
  const b = shellBackend();
  const { start } = dayBounds(todayKey());
  await b.setSetting("onboarded", "1");
  // Two hours of work from 09:00, which a paused tracker never extends.
  await b.insertSpans([{ start_ts: start + 9 * 3600, end_ts: start + 11 * 3600, app: "Code", title: "a", idle: false }]);
  vi.resetModules();
  const { AppRoot } = await import("./AppRoot");
  render(<AppRoot backend={b} />);
  await flush();
}

const flush = () =>
  act(async () => {
    for (let i = 0; i < 40; i++) await Promise.resolve();
  });
const poll = async () => {
  await act(() => vi.advanceTimersByTimeAsync(30_000));
  await flush();
};
const title = () => screen.getByRole("heading", { level: 1 }).textContent;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("the day view and the clock", () => {
  // Each night starts at 23:59:50 as the zone reads it; the zones the tests run in skip
  // midnight, repeat the hour before it, or change their clocks later in the night.
  it.each([
    ["an ordinary night", new Date(2024, 4, 14, 23, 59, 50)],
    ["the night Chile skips midnight", new Date(2024, 8, 7, 23, 59, 50)],
    ["the night Chile repeats the hour before midnight", new Date(2024, 3, 6, 23, 59, 50)],
    ["the night Europe moves its clocks forward", new Date(2024, 2, 30, 23, 59, 50)],
    ["the night Europe moves its clocks back", new Date(2024, 9, 26, 23, 59, 50)],
  ])("turns today into yesterday on the first poll after midnight on %s", async (_night, at) => {
    await openRoot(at);
    const day = todayKey();
    expect(title()).toBe("Today");
    expect(screen.getByRole("button", { name: "Next day" })).toBeDisabled();
    while (todayKey() === day) {
      expect(title()).toBe("Today");
      await poll();
    }
    expect(title()).toBe("Yesterday");
    expect(screen.getByRole("button", { name: "Next day" })).toBeEnabled();
    expect(screen.getByRole("button", { name: "Back to today" })).toBeInTheDocument();
  });

  it("moves the now line on every poll while nothing new is captured", async () => {
    await openRoot(new Date(2024, 4, 14, 10, 0, 0));
    const top = () => parseFloat(screen.getByTestId("timeline-now").style.top);
    const before = top();
    for (let i = 0; i < 4; i++) await poll();
    expect(top()).toBeGreaterThan(before);
  });
});

// Two pages in a row, as the shell makes them: the first is let go while the window
// is hidden (the shell reads its place first), the second gets that place handed over.
/** Opens a fresh page (fresh modules) with the values the shell hands over; gives the place reader it registered. */
async function openPage(b: LocalStorageBackend, handed: { trayHost?: boolean; place?: unknown }) {
  let reader: (() => unknown) | null = null;
  const bridge = { setPlaceReader: (r: () => unknown) => void (reader = r), setBusyCheck: () => {} } as unknown as ShellBridge;
  Object.defineProperty(window, "__PELMOR__", { value: bridge, configurable: true });
  Object.defineProperty(window, "__PELMOR_SHELL__", { value: Object.freeze(handed), configurable: true });
  vi.resetModules();
  const { AppRoot, loadSettingsView } = await import("./AppRoot");
  const { answerPlaceQuestions } = await import("../kit/windowPlace");
  await loadSettingsView();
  answerPlaceQuestions();
  const page = render(<AppRoot backend={b} />);
  await flush();
  return { page, place: () => JSON.parse(JSON.stringify(reader!())) as unknown };
}

const nav = (name: string) => fireEvent.click(within(screen.getByRole("navigation", { name: "Main" })).getByRole("button", { name }));
const section = (name: string) =>
  within(screen.getByRole("navigation", { name: "Settings sections" })).getByRole("button", { name });
const heading = () => screen.getAllByRole("heading", { level: 1 })[0]!.textContent;

afterEach(() => {
  delete (window as { __PELMOR__?: unknown }).__PELMOR__;
  delete (window as { __PELMOR_SHELL__?: unknown }).__PELMOR_SHELL__;
});

describe("a page the shell makes again", () => {
  it("opens in the view, on the day and at the settings section the last one was left at", async () => {
    vi.setSystemTime(new Date(2024, 4, 14, 10, 0, 0));
    const b = shellBackend();
    await b.setSetting("onboarded", "1");
    const first = await openPage(b, { trayHost: true });
    fireEvent.click(screen.getByRole("button", { name: "Previous day" }));
    await flush();
    nav("Settings");
    fireEvent.click(section("Calendar"));
    await flush();
    const left = first.place();
    expect(left).toEqual({ view: "settings", date: "2024-05-13", section: "calendar" });
    first.page.unmount();

    await openPage(b, { trayHost: true, place: left });
    expect(section("Calendar")).toHaveAttribute("aria-current", "page");
    nav("Today");
    await flush();
    expect(heading()).toBe("Yesterday");
    // Settings opened again in the same page starts afresh.
    nav("Settings");
    await flush();
    expect(section("Pelmor AI")).toHaveAttribute("aria-current", "page");
  });

  it.each([
    ["today, left before midnight, opens on the new today", 0, "Today"],
    ["the day before, left before midnight, stays that day", 1, "Friday 29 March"],
  ])("%s", async (_case, daysBack, after) => {
    vi.setSystemTime(new Date(2024, 2, 30, 23, 59, 0)); // the night Europe moves its clocks forward
    const b = shellBackend();
    await b.setSetting("onboarded", "1");
    const first = await openPage(b, {});
    for (let i = 0; i < daysBack; i++) fireEvent.click(screen.getByRole("button", { name: "Previous day" }));
    await flush();
    const left = first.place();
    first.page.unmount();

    vi.setSystemTime(new Date(2024, 2, 31, 8, 0, 0));
    await openPage(b, { place: left });
    expect(heading()).toBe(after);
  });

  it.each([
    ["nothing", null],
    ["a view that does not exist", { view: "reports", date: null, section: null }],
    ["a place that is not an object", "settings"],
  ])("opens on Today when the shell hands over %s", async (_case, place) => {
    vi.setSystemTime(new Date(2024, 4, 14, 10, 0, 0));
    const b = shellBackend();
    await b.setSetting("onboarded", "1");
    await openPage(b, { place });
    expect(heading()).toBe("Today");
  });
});

describe("texts that would promise a tray icon", () => {
  it.each([
    [true, /from its tray icon/],
    [false, /open it again from its menu entry, and quit it with pelmor --quit/],
  ])("with a tray host found: %s", async (trayHost, hint) => {
    vi.setSystemTime(new Date(2024, 4, 14, 10, 0, 0));
    const b = shellBackend();
    await b.setSetting("onboarded", "1");
    await openPage(b, { trayHost });
    nav("Settings");
    fireEvent.click(section("General"));
    await flush();
    expect(screen.getByText(hint)).toBeInTheDocument();
  });
});

describe("a settings script that fails to load", () => {
  // Taken before the fake timers replace it: the real script is a large module graph,
  // real I/O that a loaded machine may take its time over.
  const realTimeout = globalThis.setTimeout;
  const loaded = async () => {
    for (let waited = 0; screen.queryByRole("navigation", { name: "Settings sections" }) === null && waited < 15_000; waited += 5)
      await act(() => new Promise<void>((resolve) => realTimeout(resolve, 5)));
  };

  afterEach(() => {
    vi.doUnmock("../settings/SettingsView");
  });

  it("says so in Settings and loads it on Try again, while the other views go on working", async () => {
    let offline = true;
    let requests = 0;
    vi.doMock("../settings/SettingsView", async (importOriginal) => {
      requests += 1;
      if (offline) throw new TypeError("Importing a module script failed.");
      return importOriginal();
    });
    await openRoot(new Date(2024, 4, 14, 10, 0, 0));
    // The early load after the first paint fails unseen.
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(requests).toBe(1);
    expect(screen.queryByRole("alert")).toBeNull();
    nav("Settings");
    await flush();
    expect(requests).toBe(2);
    // The test runner words a failing module its own way; the view's own wording is tested beside it.
    expect(screen.getByRole("alert")).toHaveTextContent(/^Settings could not be loaded: \S/);
    nav("Today");
    await flush();
    expect(heading()).toBe("Today");
    nav("Settings");
    await flush();
    expect(screen.getByRole("alert")).toBeInTheDocument();
    offline = false;
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await loaded();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(section("Pelmor AI")).toHaveAttribute("aria-current", "page");
  });
});
