import { LocalStorageBackend } from "../store/localStorageBackend";
import type { Backend } from "../store/backend";

// A live store that counts the reads it answers.
function countingBackend(live: boolean): { backend: Backend; reads: string[] } {
  const items = new Map<string, string>();
  const storage = { getItem: (k: string) => items.get(k) ?? null, setItem: (k: string, v: string) => void items.set(k, v) } as Storage;
  const store = new LocalStorageBackend(storage);
  const reads: string[] = [];
  const counted = ["getSpans", "entriesForDate", "listProjects", "getSettings", "trackingStatus"] as const;
  const backend = new Proxy(store, {
    get(target, name, receiver) {
      if (name === "live") return live;
      const value = Reflect.get(target, name, receiver);
      if (typeof value !== "function") return value;
      return (...args: unknown[]) => {
        if ((counted as readonly unknown[]).includes(name)) reads.push(String(name));
        return value.apply(target, args);
      };
    },
  }) as Backend;
  return { backend, reads };
}

async function freshStartup() {
  vi.resetModules();
  return import("./startup");
}

describe("the start-up reads", () => {
  it("go out at once in the shell and are taken once, by the same date only", async () => {
    const { readEarly, takeBase, takeDay } = await freshStartup();
    const { backend, reads } = countingBackend(true);
    readEarly(backend, "2024-05-14");
    expect([...reads].sort()).toEqual(["entriesForDate", "getSettings", "getSpans", "listProjects", "trackingStatus"]);

    const [day, base] = [takeDay(backend, "2024-05-14"), takeBase(backend)];
    expect(reads).toHaveLength(5);
    await expect(day).resolves.toEqual({ spans: [], entries: [] });
    await expect(base).resolves.toMatchObject({ projects: [] });

    // Later loads, and another day, read afresh.
    await takeDay(backend, "2024-05-14");
    await takeDay(backend, "2024-05-15");
    await takeBase(backend);
    expect(reads).toHaveLength(5 + 2 + 2 + 3);
  });

  it("wait in the browser preview, which seeds its sample day first", async () => {
    const { readEarly, takeDay } = await freshStartup();
    const { backend, reads } = countingBackend(false);
    readEarly(backend, "2024-05-14");
    expect(reads).toEqual([]);
    await takeDay(backend, "2024-05-14");
    expect(reads).toHaveLength(2);
  });
});
