// A small W3C WebDriver client over fetch: only what the real-window tests use,
// so no client library is needed. Every failure carries the driver's own error
// and message.

/** The key W3C uses to tag an element reference in JSON. */
const ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf";

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export type ElementRef = { [ELEMENT_KEY]: string };

export class WebDriverError extends Error {
  constructor(
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
  }
}

async function call<T>(url: string, method: "GET" | "POST" | "DELETE", body?: unknown): Promise<T> {
  const res = await fetch(url, {
    method,
    headers: body === undefined ? undefined : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = (await res.json().catch(() => ({}))) as { value?: unknown };
  const value = reply.value as { error?: string; message?: string } | undefined;
  if (!res.ok || (value && typeof value === "object" && typeof value.error === "string")) {
    throw new WebDriverError(value?.error ?? `HTTP ${res.status}`, value?.message ?? "");
  }
  return reply.value as T;
}

/** One element of the page. */
export class Element {
  constructor(
    private readonly session: Session,
    readonly ref: ElementRef,
  ) {}
  private get path() {
    return `element/${this.ref[ELEMENT_KEY]}`;
  }
  click() {
    return this.session.send<null>("POST", `${this.path}/click`, {});
  }
  clear() {
    return this.session.send<null>("POST", `${this.path}/clear`, {});
  }
  type(text: string) {
    return this.session.send<null>("POST", `${this.path}/value`, { text });
  }
  text() {
    return this.session.send<string>("GET", `${this.path}/text`);
  }
  rect() {
    return this.session.send<Rect>("GET", `${this.path}/rect`);
  }
  enabled() {
    return this.session.send<boolean>("GET", `${this.path}/enabled`);
  }
  /** Base64 PNG of the element as drawn. */
  screenshot() {
    return this.session.whilePainting(() => this.session.send<string>("GET", `${this.path}/screenshot`));
  }
  property<T = unknown>(name: string) {
    return this.session.send<T>("GET", `${this.path}/property/${encodeURIComponent(name)}`);
  }
  find(css: string) {
    return this.session.find(css, this);
  }
  findAll(css: string) {
    return this.session.findAll(css, this);
  }
}

const PAINT_NUDGE_ID = "__webdriver-paint-nudge";
const PAINT_NUDGE_START = `
  if (document.getElementById("${PAINT_NUDGE_ID}")) return;
  const dot = document.createElement("div");
  dot.id = "${PAINT_NUDGE_ID}";
  dot.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647";
  let flip = false;
  const beat = () => { flip = !flip; dot.style.background = flip ? "rgba(0,0,0,0.01)" : "rgba(0,0,0,0.02)"; };
  beat();
  document.documentElement.appendChild(dot);
  const timer = setInterval(beat, 40);
  setTimeout(() => { clearInterval(timer); dot.remove(); }, 30000);
  dot.dataset.timer = String(timer);`;
const PAINT_NUDGE_STOP = `
  const dot = document.getElementById("${PAINT_NUDGE_ID}");
  if (dot) { clearInterval(Number(dot.dataset.timer)); dot.remove(); }`;

/** A WebDriver session on one driver. */
export class Session {
  private constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  static async create(driverUrl: string, capabilities: Record<string, unknown>): Promise<Session> {
    const value = await call<{ sessionId: string }>(`${driverUrl}/session`, "POST", {
      capabilities: { alwaysMatch: capabilities },
    });
    return new Session(driverUrl, value.sessionId);
  }

  send<T>(method: "GET" | "POST" | "DELETE", path: string, body?: unknown): Promise<T> {
    return call<T>(`${this.base}/session/${this.id}/${path}`, method, body);
  }

  async find(css: string, from?: Element): Promise<Element> {
    const path = from ? `element/${from.ref[ELEMENT_KEY]}/element` : "element";
    return new Element(this, await this.send<ElementRef>("POST", path, { using: "css selector", value: css }));
  }

  async findAll(css: string, from?: Element): Promise<Element[]> {
    const path = from ? `element/${from.ref[ELEMENT_KEY]}/elements` : "elements";
    const refs = await this.send<ElementRef[]>("POST", path, { using: "css selector", value: css });
    return refs.map((ref) => new Element(this, ref));
  }

  /** Runs a function body in the page; arguments may be Elements. */
  run<T>(script: string, ...args: unknown[]): Promise<T> {
    const wire = args.map((a) => (a instanceof Element ? a.ref : a));
    return this.send<T>("POST", "execute/sync", { script, args: wire });
  }

  /** Base64 PNG of the window's page. */
  screenshot(): Promise<string> {
    return this.whilePainting(() => this.send<string>("GET", "screenshot"));
  }

  /**
   * WebKit answers a screenshot after the page's next paint. Drawn without
   * compositing, a page at rest never paints again, so the answer would never
   * come: while the screenshot is out, one unseen pixel in a corner changes
   * every 40 ms.
   */
  async whilePainting<T>(take: () => Promise<T>): Promise<T> {
    await this.run(PAINT_NUDGE_START);
    try {
      return await take();
    } finally {
      await this.run(PAINT_NUDGE_STOP).catch(() => {});
    }
  }

  /** Presses keys on the focused element (W3C key codes, e.g. "\uE00C" for Escape). */
  async keys(text: string): Promise<void> {
    const actions = [...text].flatMap((value) => [
      { type: "keyDown", value },
      { type: "keyUp", value },
    ]);
    await this.send("POST", "actions", { actions: [{ type: "key", id: "keyboard", actions }] });
    await this.send("DELETE", "actions");
  }

  close(): Promise<unknown> {
    return call(`${this.base}/session/${this.id}`, "DELETE").catch(() => undefined);
  }
}

export const KEY = { escape: "\uE00C", enter: "\uE007", tab: "\uE004" } as const;
