import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";

// The interface's modules (tests and fixtures aside) with the modules they import by
// relative path, static imports and re-exports alike (type-only ones included: they
// tie the folders together just the same).
const root = join(__dirname, "../../ui");
const IMPORT = /^\s*(?:import|export)\s[^;]*?from\s+"(\.[^"]+)"/gms;
const skipped = /\.test\.tsx?$|test-setup\.ts$|testFixtures\.ts$/;

function modules(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return modules(path);
    return /\.tsx?$/.test(e.name) && !skipped.test(e.name) ? [path] : [];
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
  });

  it("has no import cycle", () => {
    expect(cycles()).toEqual([]);
  });

  it("keeps the store at the bottom: it imports from no other interface folder", () => {
    const upward = [...graph]
      .filter(([file]) => name(file).startsWith("store/"))
      .flatMap(([file, deps]) => deps.filter((d) => !name(d).startsWith("store/")).map((d) => `${name(file)} -> ${name(d)}`));
    expect(upward).toEqual([]);
  });
});
