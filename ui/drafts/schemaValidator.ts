// The validator behind DraftSchema. Kept apart so that zod loads with the
// language-model client, not with the page.
import { z } from "zod";
import type { AiDraftAnswer } from "./schema";

const draftEntry = z.strictObject({
  project: z.string(),
  client: z.string(),
  description: z.string(),
  start: z.string(),
  end: z.string(),
  minutes: z.number().int(),
  billable: z.boolean(),
  confidence: z.number().min(0).max(1),
  sources: z.array(z.number().int()),
});

const draftAnswer = z.strictObject({ entries: z.array(draftEntry) });

export type Validation = { success: true; value: AiDraftAnswer } | { success: false; error: Error };

/** Checks a complete answer against the draft schema, ranges and whole numbers included. */
export function validateDraftAnswer(value: unknown): Validation {
  const result = draftAnswer.safeParse(value);
  return result.success ? { success: true, value: result.data } : { success: false, error: result.error };
}
