import { copyExport, exportLabel } from "./exportCopy";
import { makeEntry } from "../../tests/ui/support/review/testFixtures";

function fakeOps(failOn?: { copy?: boolean; statusId?: number }) {
  const calls: string[] = [];
  return {
    calls,
    ops: {
      copyText: async (text: string) => {
        calls.push(`copy ${text}`);
        if (failOn?.copy) throw "clipboard refused";
      },
      setEntryStatus: async (id: number, status: string) => {
        calls.push(`status ${id} ${status}`);
        if (failOn?.statusId === id) throw "database is locked";
      },
    },
  };
}

const selected = [
  makeEntry({ id: 1, status: "approved" }),
  makeEntry({ id: 2, status: "suggested" }),
  makeEntry({ id: 3, status: "exported" }),
  makeEntry({ id: null, status: "approved" }),
  makeEntry({ id: 5, status: "approved" }),
];

describe("copyExport", () => {
  it("copies, then marks only approved entries with an id, in order, then reports the label", async () => {
    const { calls, ops } = fakeOps();
    const onCopied = vi.fn((label: string) => calls.push(`copied ${label}`));
    await expect(copyExport(ops, "TEXT", selected, "markdown", onCopied)).resolves.toBe(true);
    expect(calls).toEqual(["copy TEXT", "status 1 exported", "status 5 exported", "copied 5 entries (MARKDOWN)"]);
  });

  it("waits for each status change before the next", async () => {
    let release: () => void = () => {};
    const order: string[] = [];
    const ops = {
      copyText: async () => {},
      setEntryStatus: (id: number) => {
        order.push(`start ${id}`);
        return id === 1 ? new Promise<void>((r) => (release = () => (order.push("end 1"), r()))) : Promise.resolve();
      },
    };
    const done = copyExport(ops, "x", selected, "csv", () => {});
    await Promise.resolve();
    await Promise.resolve();
    expect(order).toEqual(["start 1"]);
    release();
    await done;
    expect(order).toEqual(["start 1", "end 1", "start 5"]);
  });

  it("marks nothing and reports nothing when the clipboard refuses", async () => {
    const { calls, ops } = fakeOps({ copy: true });
    const onCopied = vi.fn();
    await expect(copyExport(ops, "x", selected, "csv", onCopied)).resolves.toBe(false);
    expect(calls).toEqual(["copy x"]);
    expect(onCopied).not.toHaveBeenCalled();
  });

  it("stops at a failing status change, keeping those marked before it", async () => {
    const { calls, ops } = fakeOps({ statusId: 1 });
    const onCopied = vi.fn();
    await expect(copyExport(ops, "x", selected, "csv", onCopied)).resolves.toBe(false);
    expect(calls).toEqual(["copy x", "status 1 exported"]);
    expect(onCopied).not.toHaveBeenCalled();
  });
});

describe("exportLabel", () => {
  it.each([
    [1, "text", "1 entry (TEXT)"],
    [2, "markdown", "2 entries (MARKDOWN)"],
    [0, "csv", "0 entries (CSV)"],
  ] as const)("%i as %s reads %s", (count, format, label) => {
    expect(exportLabel(count, format)).toBe(label);
  });
});
