// A stand-in for the object the desktop shell injects as window.__PELMOR__: the
// application's commands go to the real core's bridge-server; the shell's own
// component operations are answered here and recorded for the test to read.
import type { Page } from "playwright-core";
import { BRIDGE_TOKEN_HEADER, type BridgeAddress } from "./bridgeServer";

export interface StandInOptions {
  /** bridge-server's address and this run's token. */
  core: BridgeAddress;
  /** What the save dialog answers (null: the user cancels). */
  savePath?: string | null;
}

/** What the stand-in recorded in the page. */
export interface StandInRecord {
  clipboard: string[];
  components: { cmd: string; args: unknown }[];
}

declare global {
  interface Window {
    __standIn?: StandInRecord;
  }
}

/** Runs in the page before any of its scripts. */
function install({ url, token, header, savePath }: BridgeAddress & { header: string; savePath: string | null }): void {
  const record: StandInRecord = { clipboard: [], components: [] };
  window.__standIn = record;
  const core = async (path: string, body: unknown) => {
    const res = await fetch(url + path, {
      method: "POST",
      headers: { "Content-Type": "application/json", [header]: token },
      body: JSON.stringify(body),
    });
    return res.json();
  };
  const component = async (cmd: string, args: Record<string, unknown>) => {
    record.components.push({ cmd, args });
    switch (cmd) {
      case "clipboard:write_text":
        record.clipboard.push(String(args.text));
        return { ok: null };
      case "dialog:save":
        // The shell lets save_pdf write only where its dialog answered.
        if (savePath !== null) await core("/test/register-save-path", { path: savePath });
        return { ok: savePath };
      default:
        return { ok: null };
    }
  };
  const bridge = {
    post(message: { cmd: string; args: unknown }) {
      const args = (message.args ?? {}) as Record<string, unknown>;
      return message.cmd.includes(":") ? component(message.cmd, args) : core("/invoke", message);
    },
    on() {
      return () => {};
    },
  };
  Object.defineProperty(window, "__PELMOR__", { value: Object.freeze(bridge), enumerable: false });
}

export async function installShellStandIn(page: Page, options: StandInOptions): Promise<void> {
  const { url, token } = options.core;
  await page.addInitScript(install, { url, token, header: BRIDGE_TOKEN_HEADER, savePath: options.savePath ?? null });
}

export function readStandIn(page: Page): Promise<StandInRecord> {
  return page.evaluate(() => window.__standIn ?? { clipboard: [], components: [] });
}
