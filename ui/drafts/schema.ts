// The structured output the model must return, as JSON Schema (what the services
// receive) and as a type check for partial answers.

export interface AiDraftEntry {
  project: string;
  client: string;
  description: string;
  start: string;
  end: string;
  minutes: number;
  billable: boolean;
  confidence: number;
  sources: number[];
}

export interface AiDraftAnswer {
  entries: AiDraftEntry[];
}

const entrySchema = {
  type: "object",
  properties: {
    project: { type: "string" },
    client: { type: "string" },
    description: { type: "string" },
    start: { type: "string", description: "HH:MM, 24h, local — start of the earliest related activity" },
    end: { type: "string", description: "HH:MM, 24h, local — end of the latest related activity" },
    minutes: { type: "integer" },
    billable: { type: "boolean" },
    confidence: { type: "number", minimum: 0, maximum: 1 },
    sources: {
      type: "array",
      items: { type: "integer" },
      description: "indices [n] of the activity-log lines this entry is based on",
    },
  },
  required: ["project", "client", "description", "start", "end", "minutes", "billable", "confidence", "sources"],
  additionalProperties: false,
} as const;

/** The answer: {entries: list of drafts}; every field required, objects closed. */
export const DraftSchema = {
  type: "object",
  properties: { entries: { type: "array", items: entrySchema } },
  required: ["entries"],
  additionalProperties: false,
} as const;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** True when every field has its type (ranges are not checked). */
export function isCompleteDraft(value: unknown): value is AiDraftEntry {
  if (!isRecord(value)) return false;
  const texts = ["project", "client", "description", "start", "end"].every((k) => typeof value[k] === "string");
  return (
    texts &&
    typeof value.minutes === "number" &&
    typeof value.confidence === "number" &&
    typeof value.billable === "boolean" &&
    Array.isArray(value.sources) &&
    value.sources.every((s) => typeof s === "number")
  );
}
