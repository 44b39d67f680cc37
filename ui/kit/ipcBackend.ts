// Picks the interface's one way to data and to the core: inside the desktop shell every
// operation is one bridge command (or one shell component call); in a plain browser
// the same operations run against browser storage.
import type { Entry, EntryStatus, Invoice, InvoiceStatus, Project, SettingsMap, Span, SpanInput, TrackingStatus } from "../store/types";
import { shellBridge } from "../api/bridge";
import type { Backend, ScreenPermission } from "../store/backend";
import { LocalStorageBackend } from "../store/localStorageBackend";


/** True when the page runs inside the desktop shell (its bridge object is injected). */
export function isShell(): boolean {
  return shellBridge() !== undefined;
}

type Args = Record<string, unknown>;

/** The command-bridge client. Catches nothing: callers decide what to show. */
export class IpcBackend implements Backend {
  readonly live = true;

  /** Shell modules are loaded on first use and stay loaded. */
  private async invoke<T>(cmd: string, args: Args = {}): Promise<T> {
    const core = await import("../api/core");
    return core.invoke<T>(cmd, args);
  }

  private async none(cmd: string, args: Args = {}): Promise<void> {
    await this.invoke<null>(cmd, args);
  }

  getSpans(startTs: number, endTs: number) {
    return this.invoke<Span[]>("get_spans", { startTs, endTs });
  }
  insertSpans(spans: SpanInput[]) {
    return this.none("insert_spans", { spans });
  }
  clearSpans(startTs: number, endTs: number) {
    return this.none("clear_spans", { startTs, endTs });
  }
  entriesForDate(date: string) {
    return this.invoke<Entry[]>("entries_for_date", { date });
  }
  upsertEntry(entry: Entry) {
    return this.invoke<number>("upsert_entry", { entry });
  }
  deleteEntry(id: number) {
    return this.none("delete_entry", { id });
  }
  setEntryStatus(id: number, status: EntryStatus) {
    return this.none("set_entry_status", { id, status });
  }
  replaceSuggestions(date: string, entries: Entry[]) {
    return this.invoke<Entry[]>("replace_suggestions", { date, entries });
  }
  storeAnalysis(date: string, entries: Entry[], deleteIds: number[], exportedIds: number[]) {
    return this.invoke<Entry[]>("store_analysis", { date, entries, deleteIds, exportedIds });
  }
  listProjects() {
    return this.invoke<Project[]>("list_projects");
  }
  upsertProject(project: Project) {
    return this.invoke<number>("upsert_project", { project });
  }
  deleteProject(id: number) {
    return this.none("delete_project", { id });
  }
  getSettings() {
    return this.invoke<SettingsMap>("get_settings");
  }
  setSetting(key: string, value: string) {
    return this.none("set_setting", { key, value });
  }
  trackingStatus() {
    return this.invoke<TrackingStatus>("tracking_status");
  }
  setPaused(paused: boolean) {
    return this.none("set_paused", { paused });
  }
  async copyText(text: string) {
    const clipboard = await import("../api/clipboard");
    return clipboard.writeText(text);
  }
  autostartEnabled() {
    return this.invoke<boolean>("autostart_enabled");
  }
  setAutostart(enabled: boolean) {
    return this.none("set_autostart", { enabled });
  }
  screenPermission() {
    return this.invoke<ScreenPermission>("screen_permission");
  }
  requestScreenPermission() {
    return this.invoke<boolean>("request_screen_permission");
  }
  appIcon(appName: string) {
    return this.invoke<string | null>("app_icon", { appName });
  }
  listInvoices() {
    return this.invoke<Invoice[]>("list_invoices");
  }
  insertInvoice(invoice: Invoice) {
    return this.invoke<number>("insert_invoice", { invoice });
  }
  createInvoice(invoice: Invoice, entryIds: number[]) {
    return this.invoke<number>("create_invoice", { invoice, entryIds });
  }
  updateInvoice(invoice: Invoice) {
    return this.none("update_invoice", { invoice });
  }
  setInvoiceStatus(id: number, status: InvoiceStatus) {
    return this.none("set_invoice_status", { id, status });
  }
  deleteInvoice(id: number) {
    return this.none("delete_invoice", { id });
  }
  async savePdf(defaultName: string, base64Data: string) {
    const dialog = await import("../api/dialog");
    const path = await dialog.save({
      defaultPath: defaultName,
      filters: [{ name: "PDF", extensions: ["pdf"] }],
    });
    if (!path) return null;
    await this.none("save_pdf", { path, base64Data });
    return path;
  }
  async openPath(path: string) {
    const opener = await import("../api/opener");
    return opener.openPath(path);
  }
  async revealPath(path: string) {
    const opener = await import("../api/opener");
    return opener.revealItemInDir([path]);
  }
}

/** The one backend of this page, chosen once when the script loads. */
export const backend: Backend = isShell() ? new IpcBackend() : new LocalStorageBackend();
