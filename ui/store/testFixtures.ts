// Small records for tests: every field filled, overridable.
import type { Entry } from "./types";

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
