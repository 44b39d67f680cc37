// The built interface (dist/) served on 127.0.0.1 and opened in Chromium: the usual
// start of an end-to-end test.
import { join } from "node:path";
import type { Page } from "playwright-core";
import { launchChromium, type Browser } from "./browser";
import { DIST_DIR, requireBuilt } from "./paths";
import { installShellStandIn, type StandInOptions } from "./shellStandIn";
import { serveStatic, type StaticServer } from "./staticServer";

export interface OpenApp {
  server: StaticServer;
  browser: Browser;
  page: Page;
  close(): Promise<void>;
}

export interface OpenAppOptions {
  /** Run as inside the desktop shell, with the stand-in forwarding to this core. */
  shell?: StandInOptions;
  reducedMotion?: boolean;
  /** Browser permissions for the page's origin, e.g. "clipboard-read". */
  permissions?: string[];
  /** The page's clock stands still at this time (its timers still run). */
  fixedTime?: Date;
}

/** Opens the built interface and waits for its navigation rail. */
export async function openApp(options: OpenAppOptions = {}): Promise<OpenApp> {
  requireBuilt(join(DIST_DIR, "index.html"), "build the interface (npm run build)");
  const server = await serveStatic(DIST_DIR);
  const browser = await launchChromium({ reducedMotion: options.reducedMotion });
  if (options.permissions) await browser.context.grantPermissions(options.permissions, { origin: server.url });
  if (options.fixedTime) await browser.context.clock.setFixedTime(options.fixedTime);
  const page = await browser.newPage();
  if (options.shell) await installShellStandIn(page, options.shell);
  await page.goto(server.url);
  await page.getByRole("navigation", { name: "Main" }).waitFor();
  return {
    server,
    browser,
    page,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}
