import { afterEach, describe, expect, it } from "vitest";
import type { Envelope, ShellBridge } from "../api/bridge";
import { IpcBackend, backend, isShell } from "./ipcBackend";
import { LocalStorageBackend } from "../store/localStorageBackend";
import type { Entry, Invoice, Project } from "../store/types";

type Message = { cmd: string; args: unknown };

/** A stand-in for the shell's injected object: records messages, answers from a table. */
function installBridge(answer: (m: Message) => Envelope = () => ({ ok: null })): Message[] {
  const sent: Message[] = [];
  const bridge: ShellBridge = {
    post: async (m) => {
      sent.push(m);
      return answer(m);
    },
    on: () => () => {},
  };
  window.__PELMOR__ = bridge;
  return sent;
}

afterEach(() => {
  delete window.__PELMOR__;
});

const entry = { id: 3, date: "2024-05-14" } as Entry;
const project = { name: "P" } as Project;
const invoice = { id: 9, number: 1001 } as Invoice;

describe("choosing the backend", () => {
  it("uses browser storage outside the shell and the bridge inside it", () => {
    expect(isShell()).toBe(false);
    expect(backend).toBeInstanceOf(LocalStorageBackend);
    expect(backend.live).toBe(false);
    installBridge();
    expect(isShell()).toBe(true);
    expect(new IpcBackend().live).toBe(true);
  });
});

describe("IpcBackend", () => {
  it.each<[string, (b: IpcBackend) => Promise<unknown>, string, unknown]>([
    ["getSpans", (b) => b.getSpans(10, 20), "get_spans", { startTs: 10, endTs: 20 }],
    ["insertSpans", (b) => b.insertSpans([]), "insert_spans", { spans: [] }],
    ["clearSpans", (b) => b.clearSpans(1, 2), "clear_spans", { startTs: 1, endTs: 2 }],
    ["entriesForDate", (b) => b.entriesForDate("2024-05-14"), "entries_for_date", { date: "2024-05-14" }],
    ["upsertEntry", (b) => b.upsertEntry(entry), "upsert_entry", { entry }],
    ["deleteEntry", (b) => b.deleteEntry(3), "delete_entry", { id: 3 }],
    ["setEntryStatus", (b) => b.setEntryStatus(3, "approved"), "set_entry_status", { id: 3, status: "approved" }],
    ["replaceSuggestions", (b) => b.replaceSuggestions("d", [entry]), "replace_suggestions", { date: "d", entries: [entry] }],
    ["storeAnalysis", (b) => b.storeAnalysis("d", [entry], [3], [4]), "store_analysis", { date: "d", entries: [entry], deleteIds: [3], exportedIds: [4] }],
    ["listProjects", (b) => b.listProjects(), "list_projects", {}],
    ["upsertProject", (b) => b.upsertProject(project), "upsert_project", { project }],
    ["deleteProject", (b) => b.deleteProject(4), "delete_project", { id: 4 }],
    ["getSettings", (b) => b.getSettings(), "get_settings", {}],
    ["setSetting", (b) => b.setSetting("k", "v"), "set_setting", { key: "k", value: "v" }],
    ["trackingStatus", (b) => b.trackingStatus(), "tracking_status", {}],
    ["setPaused", (b) => b.setPaused(true), "set_paused", { paused: true }],
    ["copyText", (b) => b.copyText("hi"), "clipboard:write_text", { text: "hi" }],
    ["autostartEnabled", (b) => b.autostartEnabled(), "autostart_enabled", {}],
    ["setAutostart", (b) => b.setAutostart(false), "set_autostart", { enabled: false }],
    ["screenPermission", (b) => b.screenPermission(), "screen_permission", {}],
    ["requestScreenPermission", (b) => b.requestScreenPermission(), "request_screen_permission", {}],
    ["appIcon", (b) => b.appIcon("Code"), "app_icon", { appName: "Code" }],
    ["listInvoices", (b) => b.listInvoices(), "list_invoices", {}],
    ["insertInvoice", (b) => b.insertInvoice(invoice), "insert_invoice", { invoice }],
    ["createInvoice", (b) => b.createInvoice(invoice, [3, 4]), "create_invoice", { invoice, entryIds: [3, 4] }],
    ["updateInvoice", (b) => b.updateInvoice(invoice), "update_invoice", { invoice }],
    ["setInvoiceStatus", (b) => b.setInvoiceStatus(9, "paid"), "set_invoice_status", { id: 9, status: "paid" }],
    ["deleteInvoice", (b) => b.deleteInvoice(9), "delete_invoice", { id: 9 }],
    ["openPath", (b) => b.openPath("/tmp/a.pdf"), "opener:open_path", { path: "/tmp/a.pdf" }],
    ["revealPath", (b) => b.revealPath("/tmp/a.pdf"), "opener:reveal_path", { paths: ["/tmp/a.pdf"] }],
  ])("%s sends one message with its arguments", async (_name, call, cmd, args) => {
    const sent = installBridge();
    await call(new IpcBackend());
    expect(sent).toEqual([{ cmd, args }]);
  });

  it("resolves with the command's result and rejects with its plain error text", async () => {
    installBridge((m) => (m.cmd === "list_projects" ? { ok: [project] } : { err: "no such entry" }));
    const b = new IpcBackend();
    await expect(b.listProjects()).resolves.toEqual([project]);
    await expect(b.deleteEntry(1)).rejects.toBe("no such entry");
  });

  it("savePdf asks for a path first and sends nothing more when the dialog is cancelled", async () => {
    const sent = installBridge(() => ({ ok: null }));
    await expect(new IpcBackend().savePdf("Invoice 1001.pdf", "QUJD")).resolves.toBeNull();
    expect(sent).toEqual([
      {
        cmd: "dialog:save",
        args: { defaultPath: "Invoice 1001.pdf", filters: [{ name: "PDF", extensions: ["pdf"] }] },
      },
    ]);
  });

  it("savePdf writes to the chosen path and passes a write failure through", async () => {
    let fail = false;
    const sent = installBridge((m) =>
      m.cmd === "dialog:save" ? { ok: "/home/u/inv.pdf" } : fail ? { err: "disk full" } : { ok: null },
    );
    const b = new IpcBackend();
    await expect(b.savePdf("inv.pdf", "QUJD")).resolves.toBe("/home/u/inv.pdf");
    expect(sent[1]).toEqual({ cmd: "save_pdf", args: { path: "/home/u/inv.pdf", base64Data: "QUJD" } });
    fail = true;
    await expect(b.savePdf("inv.pdf", "QUJD")).rejects.toBe("disk full");
  });
});
