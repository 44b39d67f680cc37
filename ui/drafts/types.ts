// What the draft engine reads of a block. The capture layer's `Block` carries more
// (category, colours); the drafters need only these fields, so tests can stay small.

export interface DraftBlockTitle {
  title: string;
  seconds: number;
}

export interface DraftBlock {
  start_ts: number;
  end_ts: number;
  /** Active seconds; may exceed the sum of the titles' seconds. */
  seconds: number;
  app: string;
  idle: boolean;
  /** Trimmed, distinct, most seconds first. */
  titles: DraftBlockTitle[];
  personal?: boolean;
}

