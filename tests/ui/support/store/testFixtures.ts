// Small records for tests: every field filled, overridable.
import type { Entry, TrackingStatus } from "../../../../ui/store/types";

export const makeEntry = (over: Partial<Entry> = {}): Entry => ({
  date: "2024-05-14",
  start_ts: null,
  end_ts: null,
  minutes: 30,
  project: "P",
  client: "",
  description: "d",
  billable: true,
  confidence: 1,
  status: "suggested",
  source: "rules",
  evidence: [],
  ...over,
});

export const makeStatus = (over: Partial<TrackingStatus> = {}): TrackingStatus => ({
  paused: false,
  last_sample_ts: 0,
  titles_ok: true,
  platform: "linux",
  ...over,
});

/** A promise with its resolve and reject in hand. */
export function deferred<T = void>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
