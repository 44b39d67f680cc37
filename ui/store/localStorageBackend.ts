// The browser preview's store: the core's operations imitated over localStorage.
// Each operation reads, changes and writes its collection without yielding, so two
// operations of one page never interleave.
import type { Backend, ScreenPermission } from "./backend";
import type {
  Entry,
  EntryStatus,
  Invoice,
  InvoiceStatus,
  Project,
  SettingsMap,
  Span,
  SpanInput,
  TrackingStatus,
} from "./types";
import { SECRET_SETTING_KEYS } from "./settings";

const PREFIX = "pelmor.";

/** The core's refusal of a number that a stored invoice already has. */
export const invoiceNumberInUse = (number: number): string => `invoice number ${number} is already in use`;

/** The core's refusal of entries an invoice cannot bill, each not "approved" at that moment. */
export const NOT_APPROVED_PREFIX = "entries no longer approved:";
export const notApprovedEntries = (ids: readonly number[]): string => `${NOT_APPROVED_PREFIX} ${ids.join(", ")}`;

/** The core's refusal of an analysis drafted around other approved or exported entries than the day now has. */
export const DAY_CHANGED = "this day's approved or exported entries changed during the analysis; analyze the day again";

const sortedIds = (ids: readonly number[]) => [...ids].sort((x, y) => x - y).join(",");
const sameIds = (a: readonly number[], b: readonly number[]) => sortedIds(a) === sortedIds(b);

type Collection = "spans" | "entries" | "projects" | "invoices";
type WithId = { id?: number | null };

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Sort that keeps equal keys in their stored order. */
function stableSortBy<T>(items: T[], key: (item: T) => number): T[] {
  return items
    .map((item, index) => ({ item, index }))
    .sort((a, b) => key(a.item) - key(b.item) || a.index - b.index)
    .map(({ item }) => item);
}

export class LocalStorageBackend implements Backend {
  readonly live = false;
  /** Secret settings live only as long as the page. */
  private readonly secrets = new Map<string, string>();

  constructor(private readonly storage: Storage = globalThis.localStorage) {}

  /** The parsed item, or undefined when it is missing, empty or not JSON. */
  private readJson(name: string): unknown {
    let text: string | null = null;
    try {
      text = this.storage.getItem(PREFIX + name);
    } catch {
      return undefined;
    }
    if (!text) return undefined;
    try {
      return JSON.parse(text) as unknown;
    } catch {
      return undefined;
    }
  }

  /** A collection; an item of the wrong shape reads as empty. Non-objects are left out. */
  private readList<T>(name: Collection): T[] {
    const value = this.readJson(name);
    return Array.isArray(value) ? (value.filter(isPlainObject) as T[]) : [];
  }

  /** Throws the storage failure (for example a full quota) to the caller. */
  private write(name: string, value: unknown): void {
    this.storage.setItem(PREFIX + name, JSON.stringify(value));
  }

  /** Next id of a collection; the counter is written before the collection. */
  private nextId(name: Collection): number {
    const stored = this.readJson(`${name}.seq`);
    const last = typeof stored === "number" && Number.isFinite(stored) ? stored : 0;
    const id = last + 1;
    this.write(`${name}.seq`, id);
    return id;
  }

  private readStoredSettings(): SettingsMap {
    const value = this.readJson("settings");
    if (!isPlainObject(value)) return {};
    const map: SettingsMap = {};
    for (const [key, v] of Object.entries(value)) if (typeof v === "string") map[key] = v;
    return map;
  }

  private async replaceWhere<T extends WithId>(
    name: Collection,
    id: unknown,
    change: (item: T) => T,
  ): Promise<void> {
    const items = this.readList<T>(name);
    let changed = false;
    const next = items.map((item) => {
      if (item.id !== id) return item;
      changed = true;
      return change(item);
    });
    if (changed) this.write(name, next);
  }

  private async removeWhere(name: Collection, id: unknown): Promise<void> {
    const items = this.readList<WithId>(name);
    const next = items.filter((item) => item.id !== id);
    if (next.length !== items.length) this.write(name, next);
  }

  async getSpans(startTs: number, endTs: number): Promise<Span[]> {
    const spans = this.readList<Span>("spans").filter((s) => s.end_ts > startTs && s.start_ts < endTs);
    return stableSortBy(spans, (s) => s.start_ts);
  }

  async insertSpans(spans: SpanInput[]): Promise<void> {
    const stored = this.readList<Span>("spans");
    for (const span of spans) {
      const { id: _ignored, ...rest } = span as SpanInput & { id?: unknown };
      stored.push({ ...rest, id: this.nextId("spans") });
    }
    this.write("spans", stored);
  }

  /** Cuts [startTs, endTs) out of every span; a tail piece gets a new id. */
  async clearSpans(startTs: number, endTs: number): Promise<void> {
    const next: Span[] = [];
    for (const span of this.readList<Span>("spans")) {
      if (span.end_ts <= startTs || span.start_ts >= endTs) {
        next.push(span);
        continue;
      }
      if (span.start_ts < startTs) next.push({ ...span, end_ts: startTs });
      if (span.end_ts > endTs) next.push({ ...span, id: this.nextId("spans"), start_ts: endTs });
    }
    this.write("spans", next);
  }

  async entriesForDate(date: string): Promise<Entry[]> {
    const entries = this.readList<Entry>("entries")
      .filter((e) => e.date === date)
      .map((e) => (Array.isArray(e.evidence) ? e : { ...e, evidence: [] }));
    return stableSortBy(entries, (e) => e.start_ts ?? 0);
  }

  async upsertEntry(entry: Entry): Promise<number> {
    if (entry.id !== null && entry.id !== undefined) {
      const id = entry.id;
      // An exported entry stays exported, as in the core: an old copy must not make it billable again.
      await this.replaceWhere<Entry>("entries", id, (was) => (was.status === "exported" ? { ...entry, status: "exported" } : entry));
      return id;
    }
    const entries = this.readList<Entry>("entries");
    const id = this.nextId("entries");
    entries.push({ ...entry, id });
    this.write("entries", entries);
    return id;
  }

  deleteEntry(id: number): Promise<void> {
    return this.removeWhere("entries", id);
  }

  setEntryStatus(id: number, status: EntryStatus): Promise<void> {
    return this.replaceWhere<Entry>("entries", id, (e) => ({ ...e, status }));
  }

  async replaceSuggestions(date: string, entries: Entry[]): Promise<Entry[]> {
    return this.storeDrafts(date, entries, () => false);
  }

  /** The core's one transaction, imitated: should a write fail, the items written before it are put back. */
  async storeAnalysis(date: string, entries: Entry[], deleteIds: number[], exportedIds: number[]): Promise<Entry[]> {
    const day = this.readList<Entry>("entries").filter((e) => e.date === date);
    const ids = (status: Entry["status"]) => day.flatMap((e) => (e.status === status && e.id != null ? [e.id] : []));
    if (!sameIds(ids("approved"), deleteIds) || !sameIds(ids("exported"), exportedIds)) throw DAY_CHANGED;
    const approved = (e: Entry) => e.status === "approved";
    return this.allOrNothing(["entries.seq", "entries"], () => this.storeDrafts(date, entries, approved));
  }

  /**
   * Drops the date's suggestions and those of its entries that `drop` picks, then adds
   * the drafts as its suggestions; the drafts as stored.
   */
  private storeDrafts(date: string, entries: Entry[], drop: (e: Entry) => boolean): Entry[] {
    const kept = this.readList<Entry>("entries").filter((e) => !(e.date === date && (e.status === "suggested" || drop(e))));
    const added = entries.map((e) => {
      const { id: _id, date: _date, status: _status, ...rest } = e;
      return { ...rest, id: this.nextId("entries"), date, status: "suggested" as const };
    });
    this.write("entries", [...kept, ...added]);
    return added;
  }

  async listProjects(): Promise<Project[]> {
    return this.readList<Project>("projects")
      .map((p) => (p.min_minutes === undefined || p.min_minutes === null ? { ...p, min_minutes: 0 } : p))
      .sort((a, b) => String(a.name).localeCompare(String(b.name)));
  }

  async upsertProject(project: Project): Promise<number> {
    if (project.id !== null && project.id !== undefined) {
      const id = project.id;
      await this.replaceWhere<Project>("projects", id, () => project);
      return id;
    }
    const projects = this.readList<Project>("projects");
    const index = projects.findIndex((p) => p.name === project.name);
    if (index >= 0) {
      const existing = projects[index]!;
      const { id: _id, ...rest } = project;
      const id = existing.id as number;
      projects[index] = { ...existing, ...rest, id };
      this.write("projects", projects);
      return id;
    }
    const id = this.nextId("projects");
    projects.push({ ...project, id });
    this.write("projects", projects);
    return id;
  }

  deleteProject(id: number): Promise<void> {
    return this.removeWhere("projects", id);
  }

  /** Secrets left in storage by an earlier version move into memory on first read. */
  async getSettings(): Promise<SettingsMap> {
    const stored = this.readStoredSettings();
    let moved = false;
    for (const key of SECRET_SETTING_KEYS) {
      if (key in stored) {
        if (!this.secrets.has(key)) this.secrets.set(key, stored[key]!);
        delete stored[key];
        moved = true;
      }
    }
    if (moved) this.write("settings", stored);
    return { ...stored, ...Object.fromEntries(this.secrets) };
  }

  async setSetting(key: string, value: string): Promise<void> {
    if (SECRET_SETTING_KEYS.includes(key)) {
      this.secrets.set(key, value);
      return;
    }
    const stored = this.readStoredSettings();
    stored[key] = value;
    this.write("settings", stored);
  }

  async trackingStatus(): Promise<TrackingStatus> {
    return { paused: false, last_sample_ts: 0, titles_ok: true, platform: "browser" };
  }

  async setPaused(_paused: boolean): Promise<void> {}

  async copyText(text: string): Promise<void> {
    if (typeof navigator === "undefined" || !navigator.clipboard) {
      throw "the clipboard is not available in this browser";
    }
    await navigator.clipboard.writeText(text);
  }

  async autostartEnabled(): Promise<boolean> {
    return false;
  }

  async setAutostart(_enabled: boolean): Promise<void> {}

  async screenPermission(): Promise<ScreenPermission> {
    return "na";
  }

  async requestScreenPermission(): Promise<boolean> {
    return true;
  }

  async appIcon(_appName: string): Promise<string | null> {
    return null;
  }

  async listInvoices(): Promise<Invoice[]> {
    return stableSortBy(this.readList<Invoice>("invoices"), (i) => -i.number);
  }

  async insertInvoice(invoice: Invoice): Promise<number> {
    const invoices = this.readList<Invoice>("invoices");
    const id = this.nextId("invoices");
    invoices.push({ ...invoice, id });
    this.write("invoices", invoices);
    return id;
  }

  /**
   * The core's one transaction, imitated: everything is read and checked first,
   * and should a later write fail the items written before it are put back.
   */
  async createInvoice(invoice: Invoice, entryIds: number[]): Promise<number> {
    const invoices = this.readList<Invoice>("invoices");
    if (invoices.some((i) => i.number === invoice.number)) throw invoiceNumberInUse(invoice.number);
    const billed = new Set(entryIds);
    const twice = entryIds.find((id, i) => entryIds.indexOf(id) !== i);
    if (twice !== undefined) throw `entry ${twice} is listed twice`;
    const stored = this.readList<Entry>("entries");
    const approved = new Set(stored.flatMap((e) => (e.status === "approved" && e.id != null ? [e.id] : [])));
    const refused = entryIds.filter((id) => !approved.has(id));
    if (refused.length > 0) throw notApprovedEntries(refused);
    const entries = stored.map((e) => (e.id != null && billed.has(e.id) ? { ...e, status: "exported" as const } : e));
    const storedSettings = this.readStoredSettings();
    const current = Number(storedSettings.invoice_next_number);
    const next = Number.isInteger(current) ? Math.max(current, invoice.number + 1) : invoice.number + 1;
    const settings = { ...storedSettings, invoice_next_number: String(next) };
    return this.allOrNothing(["invoices.seq", "invoices", "entries", "settings"], () => {
      const id = this.nextId("invoices");
      this.write("invoices", [...invoices, { ...invoice, id }]);
      this.write("entries", entries);
      this.write("settings", settings);
      return id;
    });
  }

  /** Runs write; should it throw, every item named is put back as it was and the failure passed on. */
  private allOrNothing<T>(names: string[], write: () => T): T {
    const before = names.map((name) => this.storage.getItem(PREFIX + name));
    try {
      return write();
    } catch (e) {
      names.forEach((name, i) => {
        const text = before[i];
        if (text == null) this.storage.removeItem(PREFIX + name);
        else this.storage.setItem(PREFIX + name, text);
      });
      throw e;
    }
  }

  async updateInvoice(invoice: Invoice): Promise<void> {
    if (invoice.id === null || invoice.id === undefined) return;
    await this.replaceWhere<Invoice>("invoices", invoice.id, () => ({ ...invoice }));
  }

  setInvoiceStatus(id: number, status: InvoiceStatus): Promise<void> {
    return this.replaceWhere<Invoice>("invoices", id, (i) => ({ ...i, status }));
  }

  deleteInvoice(id: number): Promise<void> {
    return this.removeWhere("invoices", id);
  }

  /** No dialog in a browser: the file is offered as a download under the suggested name. */
  async savePdf(defaultName: string, base64Data: string): Promise<string | null> {
    const link = document.createElement("a");
    link.href = `data:application/pdf;base64,${base64Data}`;
    link.download = defaultName;
    link.click();
    return defaultName;
  }

  async openPath(_path: string): Promise<void> {}

  async revealPath(_path: string): Promise<void> {}
}
