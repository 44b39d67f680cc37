// The stylesheet's rules that only a real browser can show: reduced motion and the
// shell-only header rules, on small fixtures placed into the built page.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { join } from "node:path";
import { launchChromium, type Browser } from "./support/browser";
import { DIST_DIR, requireBuilt } from "./support/paths";
import { usedUtilityClasses } from "./support/usedClasses";
import { serveStatic, type StaticServer } from "./support/staticServer";

const ANIMATED = ["fade-up", "shimmer", "animate-spin"];
// Endless motion is a beat of two states, not an animation.
const BEATING = ["rec-dot", "breathe", "pulse-ring"];

let server: StaticServer;

beforeAll(async () => {
  requireBuilt(join(DIST_DIR, "index.html"), "build the interface (npm run build)");
  server = await serveStatic(DIST_DIR);
});
afterAll(async () => {
  await server?.close();
});

async function withPage(reducedMotion: boolean, run: (page: Page) => Promise<void>): Promise<void> {
  const browser: Browser = await launchChromium({ reducedMotion });
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.getByRole("navigation", { name: "Main" }).waitFor();
    await run(page);
  } finally {
    await browser.close();
  }
}

/** Animation name and opacity of a fixture element per class. */
const animationsOf = (page: Page) =>
  page.evaluate((classes) => {
    const out: Record<string, [string, string]> = {};
    for (const c of classes) {
      const el = document.createElement("div");
      el.className = c;
      document.body.append(el);
      const style = getComputedStyle(el);
      out[c] = [style.animationName, style.opacity];
      el.remove();
    }
    return out;
  }, ANIMATED);

describe("motion", () => {
  it("animates the named classes normally", async () => {
    await withPage(false, async (page) => {
      const found = await animationsOf(page);
      for (const c of ANIMATED) expect(found[c]![0], c).not.toBe("none");
    });
  });

  it("draws the beat's two states without animating", async () => {
    await withPage(false, async (page) => {
      const states = await page.evaluate((classes) => {
        const root = document.documentElement;
        const look = (beat: boolean) => {
          root.setAttribute("data-motion", "");
          root.toggleAttribute("data-beat", beat);
          return classes.map((c) => {
            const el = document.createElement("div");
            el.className = c;
            document.body.append(el);
            const style = getComputedStyle(el);
            const seen = [style.animationName, style.opacity, style.transform].join(" ");
            el.remove();
            return seen;
          });
        };
        return [look(false), look(true)];
      }, BEATING);
      for (const [i, c] of BEATING.entries()) {
        expect(states[0]![i], c).toMatch(/^none /);
        expect(states[1]![i], c).not.toBe(states[0]![i]);
      }
    });
  });

  it("draws an entrance at rest at once while nobody is looking, and plays it, delay included, while someone is", async () => {
    await withPage(false, async (page) => {
      const timing = await page.evaluate(() => {
        const root = document.documentElement;
        const look = (watched: boolean) => {
          root.toggleAttribute("data-motion", watched);
          const el = document.createElement("div");
          el.className = "fade-up";
          el.style.animationDelay = "280ms";
          document.body.append(el);
          const style = getComputedStyle(el);
          const seen = `${style.animationName} ${style.animationDuration} ${style.animationDelay}`;
          el.remove();
          return seen;
        };
        return [look(false), look(true)];
      });
      expect(timing).toEqual(["fade-up 0s 0s", "fade-up 0.45s 0.28s"]);
    });
  });

  it("stops every continuous animation and the beat, hiding the pulse ring, when reduced motion is asked for", async () => {
    await withPage(true, async (page) => {
      const found = await animationsOf(page);
      for (const c of ANIMATED) expect(found[c]![0], c).toBe("none");
      // Nothing beats: the root never carries the beat's attributes, so the ring stays hidden.
      const ring = await page.evaluate(() => {
        const el = document.createElement("div");
        el.className = "pulse-ring";
        document.body.append(el);
        const opacity = getComputedStyle(el).opacity;
        el.remove();
        const root = document.documentElement;
        return [opacity, root.hasAttribute("data-motion"), root.hasAttribute("data-beat")];
      });
      expect(ring).toEqual(["0", false, false]);
      const infinite = await page.evaluate(
        () => document.getAnimations().filter((a) => a.effect?.getTiming().iterations === Infinity).length,
      );
      expect(infinite).toBe(0);
    });
  });
});

describe("button pop", () => {
  it.each([
    [false, "matrix(1.03, 0, 0, 1.03, 0, 0)"],
    [true, "none"],
  ])("with reduced motion %s, a hovered button's transform is %s", async (reduced, transform) => {
    await withPage(reduced, async (page) => {
      await page.evaluate(() => {
        const button = document.createElement("button");
        button.className = "btn-pop";
        button.style.cssText = "position: fixed; top: 200px; left: 400px; z-index: 200; padding: 16px";
        button.id = "pop";
        button.textContent = "Pop";
        document.body.append(button);
      });
      await page.hover("#pop");
      await expect
        .poll(() => page.evaluate(() => getComputedStyle(document.getElementById("pop")!).transform))
        .toBe(transform);
    });
  });
});

describe("shell-only header rules", () => {
  it("indents editor headers only in the Mac shell and lets header text pass the pointer only inside the shell", async () => {
    await withPage(false, async (page) => {
      const measure = () =>
        page.evaluate(() => {
          const layer = document.createElement("div");
          layer.className = "fixed inset-0";
          layer.innerHTML = '<header class="app-header px-6"><h1>Edit</h1><button>Save</button></header>';
          document.body.append(layer);
          const header = layer.querySelector("header")!;
          const result = {
            inset: getComputedStyle(header).paddingLeft,
            title: getComputedStyle(header.querySelector("h1")!).pointerEvents,
            button: getComputedStyle(header.querySelector("button")!).pointerEvents,
          };
          layer.remove();
          return result;
        });
      const mark = (platform: string) =>
        page.evaluate((p) => {
          document.body.dataset.shell = "pelmor";
          document.body.dataset.platform = p;
        }, platform);
      expect(await measure()).toEqual({ inset: "24px", title: "auto", button: "auto" });
      await mark("linux");
      expect(await measure()).toEqual({ inset: "24px", title: "none", button: "auto" });
      await mark("macos");
      expect(await measure()).toEqual({ inset: "78px", title: "none", button: "auto" });
    });
  });
});

describe("classes the components use", () => {
  it("each has a rule in the built stylesheet", async () => {
    const used = usedUtilityClasses(join(__dirname, "../../ui"));
    expect(used).toEqual(expect.arrayContaining(["rounded", "rounded-sm", "rounded-full", "group-hover:opacity-100"]));
    await withPage(false, async (page) => {
      const missing = await page.evaluate((classes) => {
        const selectors: string[] = [];
        const walk = (rules: CSSRuleList) => {
          for (const rule of rules) {
            if (rule instanceof CSSStyleRule) selectors.push(rule.selectorText);
            if ("cssRules" in rule) walk((rule as CSSGroupingRule).cssRules);
          }
        };
        for (const sheet of document.styleSheets) walk(sheet.cssRules);
        const all = selectors.join(" ");
        // ".rounded" must not count as found inside ".rounded-md".
        const has = (c: string) => {
          const needle = `.${CSS.escape(c)}`;
          for (let i = all.indexOf(needle); i >= 0; i = all.indexOf(needle, i + 1)) {
            if (!/[\w\\-]/.test(all[i + needle.length] ?? "")) return true;
          }
          return false;
        };
        return classes.filter((c) => !has(c));
      }, used);
      expect(missing).toEqual([]);
    });
  });
});
