// The records that cross the command bridge, in their JSON form: the same keys and
// value types in the core, the interface and the browser-storage backend.

export interface Span {
  id: number;
  start_ts: number;
  end_ts: number;
  app: string;
  title: string;
  idle: boolean;
}

export type SpanInput = Omit<Span, "id">;

export type EntryStatus = "suggested" | "approved" | "exported" | "dismissed";
export type EntrySource = "rules" | "ai";

export interface Entry {
  id?: number | null;
  date: string;
  start_ts: number | null;
  end_ts: number | null;
  minutes: number;
  project: string;
  client: string;
  description: string;
  billable: boolean;
  confidence: number;
  status: EntryStatus;
  source: EntrySource;
  evidence: string[];
}

export interface Project {
  id?: number | null;
  name: string;
  client: string;
  color: string;
  keywords: string;
  billable: boolean;
  min_minutes: number;
  rate: number;
}

export type InvoiceStatus = "draft" | "sent" | "paid";

export interface Invoice {
  id?: number | null;
  number: number;
  client: string;
  bill_to: string;
  issue_date: string;
  due_date: string;
  currency: string;
  vat_rate: number;
  /** JSON text of the invoice lines; opaque to the core. */
  lines: string;
  subtotal: number;
  vat: number;
  total: number;
  status: InvoiceStatus;
}

export interface TrackingStatus {
  paused: boolean;
  last_sample_ts: number;
  titles_ok: boolean;
  platform: string;
}

/** Every setting as text, key to value. */
export type SettingsMap = Record<string, string>;

/** One calendar event of the selected day. */
export interface Meeting {
  start_ts: number;
  end_ts: number;
  title: string;
}
