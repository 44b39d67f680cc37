// Small records for the review tests; each test overrides only what it is about.
import type { Block } from "../../../../ui/capture/blocks";
import { categorize } from "../../../../ui/capture/categories";
import type { Entry, Project } from "../../../../ui/store/types";

export function makeEntry(over: Partial<Entry> = {}): Entry {
  return {
    id: 1,
    date: "2026-03-02",
    start_ts: null,
    end_ts: null,
    minutes: 60,
    project: "Portal",
    client: "ACME",
    description: "Checkout work",
    billable: true,
    confidence: 0.9,
    status: "suggested",
    source: "rules",
    evidence: [],
    ...over,
  };
}

export function makeProject(over: Partial<Project> = {}): Project {
  return {
    id: 1,
    name: "Portal",
    client: "ACME",
    color: "#f58ab8",
    keywords: "acme-portal",
    billable: true,
    min_minutes: 0,
    rate: 0,
    ...over,
  };
}

export function makeBlock(over: Partial<Block> = {}): Block {
  const app = over.app ?? "Code";
  return {
    start_ts: 1_000,
    end_ts: 1_600,
    seconds: 600,
    app,
    idle: false,
    category: categorize(app),
    titles: [],
    ...over,
  };
}
