// The root hands the day's meetings to the day view (the timeline's lane) and to
// the drafts' analysis.
import { act, renderHook } from "@testing-library/react";
import { expect, it, vi } from "vitest";
import type { Meeting } from "../store/types";

const { read, started } = vi.hoisted(() => ({
  read: vi.fn(),
  started: [] as { meetings: Meeting[] }[],
}));
vi.mock("./meetings", () => ({ meetingsForDate: read }));
vi.mock("../drafts/analysis", async (original) => ({
  ...(await original<typeof import("../drafts/analysis")>()),
  startAnalysis: (host: { meetings: Meeting[] }) => void started.push(host),
}));

import { LocalStorageBackend } from "../store/localStorageBackend";
import { useAppRoot } from "../app/useAppRoot";

it("the day's meetings reach the day view and the analysis", async () => {
  const items = new Map<string, string>();
  const backend = new LocalStorageBackend({
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
  } as Storage);
  await backend.setSetting("calendar_ics_url", "https://calendar.google.com/calendar/ical/x/basic.ics");
  const standup: Meeting = { start_ts: 1_772_611_200, end_ts: 1_772_613_000, title: "Standup" };
  read.mockImplementation(async (settings: Record<string, string>) => (settings.calendar_ics_url ? [standup] : []));

  const root = renderHook(() => useAppRoot(backend));
  await act(async () => {
    for (let i = 0; i < 40; i++) await Promise.resolve();
  });
  expect(root.result.current.day.meetings).toEqual([standup]);
  act(() => root.result.current.day.onAnalyze());
  expect(started.at(-1)?.meetings).toEqual([standup]);
});
