import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { deferred } from "../../tests/ui/support/calendar/testBackend";
import { meetingsKey, useDayMeetings } from "./useDayMeetings";
import type { Meeting, SettingsMap } from "../store/types";


const meeting = (title: string): Meeting => ({ start_ts: 100, end_ts: 200, title });
const flush = () => act(async () => {});

/** A read whose answers the test gives, call by call. */
function scriptedRead() {
  const calls: { settings: SettingsMap; date: string; answer: ReturnType<typeof deferred<Meeting[]>> }[] = [];
  const read = vi.fn((settings: SettingsMap, date: string) => {
    const answer = deferred<Meeting[]>();
    calls.push({ settings, date, answer });
    return answer.promise;
  });
  return { read, calls };
}

function mount(read: ReturnType<typeof scriptedRead>["read"], settings: SettingsMap, date: string) {
  return renderHook((p: { settings: SettingsMap; date: string }) => useDayMeetings(p.settings, p.date, read), {
    initialProps: { settings, date },
  });
}

describe("the day's meetings", () => {
  it("drops a result that arrives after the user moved to another day", async () => {
    const { read, calls } = scriptedRead();
    const hook = mount(read, {}, "2026-03-04");
    hook.rerender({ settings: {}, date: "2026-03-05" });
    calls[1].answer.resolve([meeting("Thursday")]);
    await flush();
    calls[0].answer.resolve([meeting("Wednesday, late")]);
    await flush();
    expect(hook.result.current).toEqual([meeting("Thursday")]);
  });

  it("reloads on a change of a calendar setting only, with the settings of that moment", async () => {
    const { read, calls } = scriptedRead();
    const hook = mount(read, { calendar_ics_url: "a" }, "2026-03-04");
    hook.rerender({ settings: { calendar_ics_url: "a", rounding_minutes: "15" }, date: "2026-03-04" });
    expect(read).toHaveBeenCalledTimes(1);
    const changes: SettingsMap[] = [
      { calendar_ics_url: "b" },
      { calendar_ics_url: "b", google_refresh_token: "r" },
      { calendar_ics_url: "b", google_refresh_token: "r", google_client_id: "c" },
    ];
    for (const changed of changes) {
      hook.rerender({ settings: changed, date: "2026-03-04" });
      expect(calls.at(-1)!.settings).toEqual(changed);
    }
    expect(read).toHaveBeenCalledTimes(4);
  });

  // Meetings shown for Wednesday, then a new read: of the same day (a calendar setting
  // changed) or of another day, still out, failed or arrived. Another day's meetings
  // are never handed out under the day shown.
  const changes = { "the same day": { calendar_ics_url: "b" }, "another day": { calendar_ics_url: "a" } };
  it.each([
    ["the same day", "still out", ["Shown"]],
    ["the same day", "failed", ["Shown"]],
    ["the same day", "arrived", ["New"]],
    ["another day", "still out", []],
    ["another day", "failed", []],
    ["another day", "arrived", ["New"]],
  ] as const)("for %s, a read %s gives %j", async (day, answer, titles) => {
    const { read, calls } = scriptedRead();
    const hook = mount(read, { calendar_ics_url: "a" }, "2026-03-04");
    calls[0].answer.resolve([meeting("Shown")]);
    await flush();
    hook.rerender({ settings: changes[day], date: day === "the same day" ? "2026-03-04" : "2026-03-03" });
    if (answer === "failed") calls[1].answer.reject(new TypeError("offline"));
    if (answer === "arrived") calls[1].answer.resolve([meeting("New")]);
    await flush();
    expect(hook.result.current).toEqual(titles.map(meeting));
  });

  it("keys on the three settings, missing ones as empty text", () => {
    expect(meetingsKey({})).toBe("||");
    expect(meetingsKey({ google_refresh_token: "r", google_client_id: "c", calendar_ics_url: "u", api_key: "k" })).toBe("r|c|u");
  });
});
