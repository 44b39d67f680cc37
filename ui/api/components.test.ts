import { afterEach, describe, expect, it } from "vitest";
import { getVersion, reportDataPainted } from "./app";
import { writeText } from "./clipboard";
import { invoke } from "./core";
import { save } from "./dialog";
import { LogicalSize } from "./dpi";
import { installFakeBridge } from "../../tests/ui/support/api/fakeBridge";
import { openPath, openUrl, revealItemInDir } from "./opener";
import { relaunch } from "./process";
import { getCurrentWindow } from "./window";

afterEach(() => {
  delete window.__PELMOR__;
});

describe("component operations over the bridge", () => {
  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    ["writeText", () => writeText("a,b"), "clipboard:write_text", { text: "a,b" }],
    ["save", () => save({ defaultPath: "Invoice 7.pdf", filters: [{ name: "PDF", extensions: ["pdf"] }] }),
      "dialog:save", { defaultPath: "Invoice 7.pdf", filters: [{ name: "PDF", extensions: ["pdf"] }] }],
    ["openUrl", () => openUrl("https://example.com/"), "opener:open_url", { url: "https://example.com/" }],
    ["openPath", () => openPath("/home/u/a.pdf"), "opener:open_path", { path: "/home/u/a.pdf" }],
    ["revealItemInDir", () => revealItemInDir(["/home/u/a.pdf"]), "opener:reveal_path", { paths: ["/home/u/a.pdf"] }],
    ["relaunch", () => relaunch(), "process:restart", {}],
    ["getVersion", () => getVersion(), "app:version", {}],
    ["reportDataPainted", () => reportDataPainted(), "app:data_painted", {}],
    ["setSize", () => getCurrentWindow().setSize(new LogicalSize(460, 640)), "window:set_size", { width: 460, height: 640 }],
    ["setMinSize", () => getCurrentWindow().setMinSize(new LogicalSize(880, 600)), "window:set_min_size",
      { width: 880, height: 600 }],
    ["setMinSize(null)", () => getCurrentWindow().setMinSize(null), "window:set_min_size", { size: null }],
    ["setResizable", () => getCurrentWindow().setResizable(false), "window:set_resizable", { resizable: false }],
    ["center", () => getCurrentWindow().center(), "window:center", {}],
    ["startDragging", () => getCurrentWindow().startDragging(), "window:start_dragging", {}],
    ["toggleMaximize", () => getCurrentWindow().toggleMaximize(), "window:toggle_maximize", {}],
  ])("%s sends %s", async (_name, call, cmd, args) => {
    const bridge = installFakeBridge();
    await call();
    expect(bridge.sent).toEqual([{ cmd, args }]);
  });

  it("resolves with the shell's value and rejects with its plain text", async () => {
    installFakeBridge((m) => (m.cmd === "app:version" ? { ok: "0.1.3" } : { err: `operation not allowed: ${m.cmd}` }));
    await expect(getVersion()).resolves.toBe("0.1.3");
    await expect(invoke("process:exit")).rejects.toBe("operation not allowed: process:exit");
    await expect(save()).rejects.toBe("operation not allowed: dialog:save");
  });

  it("rejects outside the shell without sending anything", async () => {
    await expect(getVersion()).rejects.toBe("the desktop shell is not available");
  });
});
