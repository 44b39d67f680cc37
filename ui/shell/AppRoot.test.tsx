import { act, render, screen } from "@testing-library/react";
import { LocalStorageBackend } from "../store/localStorageBackend";
import { dayBounds, todayKey } from "./format";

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
