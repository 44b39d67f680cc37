// The interface's one way to data and to the core, as a contract only. It lives with
// the stored types so that the browser store can implement it without reaching up to
// the kit, whose ipcBackend picks the implementation.
import type { Entry, EntryStatus, Invoice, InvoiceStatus, Project, SettingsMap, Span, SpanInput, TrackingStatus } from "./types";

export type ScreenPermission = "granted" | "denied" | "na";

/**
 * Every operation returns a promise; a failure rejects with a plain text (the core's
 * or the shell's message), never an Error object from the shell side.
 */
export interface Backend {
  /** True inside the desktop shell, false in the browser preview. */
  readonly live: boolean;
  getSpans(startTs: number, endTs: number): Promise<Span[]>;
  insertSpans(spans: SpanInput[]): Promise<void>;
  clearSpans(startTs: number, endTs: number): Promise<void>;
  entriesForDate(date: string): Promise<Entry[]>;
  upsertEntry(entry: Entry): Promise<number>;
  deleteEntry(id: number): Promise<void>;
  setEntryStatus(id: number, status: EntryStatus): Promise<void>;
  replaceSuggestions(date: string, entries: Entry[]): Promise<Entry[]>;
  /**
   * What an analysis run stores, all or nothing: the date's suggestions swapped for
   * entries as replaceSuggestions does, and its approved entries (deleteIds) deleted;
   * its exported entries (exportedIds) stay. Refused with DAY_CHANGED, nothing
   * changed, unless deleteIds and exportedIds are exactly the date's approved and
   * exported entries. The stored entries with their ids.
   */
  storeAnalysis(date: string, entries: Entry[], deleteIds: number[], exportedIds: number[]): Promise<Entry[]>;
  listProjects(): Promise<Project[]>;
  upsertProject(project: Project): Promise<number>;
  deleteProject(id: number): Promise<void>;
  getSettings(): Promise<SettingsMap>;
  setSetting(key: string, value: string): Promise<void>;
  trackingStatus(): Promise<TrackingStatus>;
  setPaused(paused: boolean): Promise<void>;
  copyText(text: string): Promise<void>;
  autostartEnabled(): Promise<boolean>;
  setAutostart(enabled: boolean): Promise<void>;
  screenPermission(): Promise<ScreenPermission>;
  requestScreenPermission(): Promise<boolean>;
  /** Base64 PNG of the application's icon, or null when there is none. */
  appIcon(appName: string): Promise<string | null>;
  listInvoices(): Promise<Invoice[]>;
  insertInvoice(invoice: Invoice): Promise<number>;
  /**
   * Stores a new invoice, marks entryIds "exported" and sets invoice_next_number to
   * the larger of its value and the number + 1, all or nothing; the new id. Refuses,
   * changing nothing, a number a stored invoice has ("invoice number {n} is already
   * in use"), entries that are not "approved" now (notApprovedEntries) and an id
   * listed twice.
   */
  createInvoice(invoice: Invoice, entryIds: number[]): Promise<number>;
  updateInvoice(invoice: Invoice): Promise<void>;
  setInvoiceStatus(id: number, status: InvoiceStatus): Promise<void>;
  deleteInvoice(id: number): Promise<void>;
  /** Resolves with where the file went, or null when the user cancelled. */
  savePdf(defaultName: string, base64Data: string): Promise<string | null>;
  openPath(path: string): Promise<void>;
  revealPath(path: string): Promise<void>;
}
