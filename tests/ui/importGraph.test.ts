import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";

// The interface's modules (tests aside) with the modules they import by relative path:
// static imports, re-exports and import() alike (type-only ones included: they tie the
// folders together just the same).
const root = join(__dirname, "../../ui");
const IMPORT = /(?:^\s*(?:import|export)\s[^;]*?from\s+|\bimport\(\s*)"(\.[^"]+)"/gms;
const isTest = (file: string) => /\.test\.tsx?$/.test(file);

function modules(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return modules(path);
    return /\.tsx?$/.test(e.name) && !isTest(e.name) ? [path] : [];
  });
}

function resolve(from: string, spec: string): string | undefined {
  const base = join(dirname(from), spec);
  return [".ts", ".tsx", "/index.ts"].map((ext) => base + ext).find(existsSync);
}

const graph = new Map(
  modules(root).map((file) => {
    const source = readFileSync(file, "utf8");
    const deps = [...source.matchAll(IMPORT)].map((m) => resolve(file, m[1])).filter((d): d is string => d !== undefined);
    return [file, deps] as const;
  }),
);
const name = (file: string) => relative(root, file);

/**
 * The folders of ui/ from the bottom up. A module imports from its own folder and from
 * folders of lower rows only: never from a row above, nor from another folder of its
 * own row. At the bottom the api (the shell's calls), the store (records and the
 * Backend contract) and the assets; then the kit every view shares; then the
 * subsystems, each on the ones it builds on; the root (app) on top; the page's entry
 * (ui/main.tsx, folder ".") above everything.
 */
const ORDER: readonly (readonly string[])[] = [
  ["api", "store", "assets"],
  ["kit"],
  ["capture", "projects", "updates"],
  ["drafts", "calendar"],
  ["review", "invoices", "onboarding"],
  ["settings"],
  ["app"],
  ["."],
];
const folder = (file: string) => (name(file).includes("/") ? name(file).split("/")[0] : ".");
const row = (f: string) => ORDER.findIndex((r) => r.includes(f));

/** Every import cycle found by a depth-first walk, each as the list of its modules. */
function cycles(): string[][] {
  const found: string[][] = [];
  const done = new Set<string>();
  const path: string[] = [];
  const walk = (file: string) => {
    path.push(file);
    for (const dep of graph.get(file) ?? []) {
      const at = path.indexOf(dep);
      if (at >= 0) found.push([...path.slice(at), dep].map(name));
      else if (!done.has(dep)) walk(dep);
    }
    path.pop();
    done.add(file);
  };
  for (const file of graph.keys()) if (!done.has(file)) walk(file);
  return found;
}

describe("the interface's import graph", () => {
  it("reads the modules it checks", () => {
    expect(graph.get(join(root, "store/localStorageBackend.ts"))).toContain(join(root, "store/backend.ts"));
    expect(graph.get(join(root, "main.tsx"))?.length).toBeGreaterThan(0);
  });

  it("has no import cycle", () => {
    expect(cycles()).toEqual([]);
  });

  it("gives every folder of modules a row in the order", () => {
    const unplaced = [...new Set([...graph.keys()].map(folder))].filter((f) => row(f) < 0);
    expect(unplaced).toEqual([]);
  });

  it("imports only downward: from a folder of a lower row, or from the module's own folder", () => {
    const wrong = [...graph].flatMap(([file, deps]) => {
      const from = folder(file);
      return deps
        .filter((dep) => folder(dep) !== from && row(folder(dep)) >= row(from))
        .map((dep) => `${name(file)} -> ${name(dep)} (${folder(dep)} is ${row(folder(dep)) > row(from) ? "above" : "beside"} ${from})`);
    });
    expect(wrong).toEqual([]);
  });

  it("holds only what the program runs: every module is reached from the page's entry", () => {
    const reached = new Set<string>();
    const reach = (file: string) => {
      if (reached.has(file)) return;
      reached.add(file);
      for (const dep of graph.get(file) ?? []) reach(dep);
    };
    reach(join(root, "main.tsx"));
    // Test tools live in tests/ui/support/.
    expect([...graph.keys()].filter((file) => !reached.has(file)).map(name)).toEqual([]);
  });
});
