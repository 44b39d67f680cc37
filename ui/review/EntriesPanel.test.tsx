import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Block } from "../capture/blocks";
import type { Entry } from "../store/types";
import { EntriesPanel, type EntriesPanelProps } from "./EntriesPanel";
import { setPageVisibility } from "../../tests/ui/support/kit/testVisibility";
import { makeBlock, makeEntry, makeProject } from "../../tests/ui/support/review/testFixtures";

function renderPanel(over: Partial<EntriesPanelProps> = {}) {
  const props: EntriesPanelProps = {
    entries: [],
    projects: [makeProject()],
    blocks: [],
    hasApiKey: true,
    analyzing: false,
    streamDrafts: null,
    analyzeGen: 0,
    onApprove: vi.fn(),
    onDismiss: vi.fn(),
    onRestore: vi.fn(),
    onDelete: vi.fn(),
    onSave: vi.fn(),
    onApproveAll: vi.fn(),
    onSaveProject: vi.fn(),
    onExport: vi.fn(),
    onStopAnalysis: vi.fn(),
    ...over,
  };
  const view = render(<EntriesPanel {...props} />);
  return { props, view, user: userEvent.setup(), rerender: (next: Partial<EntriesPanelProps>) => view.rerender(<EntriesPanel {...props} {...next} />) };
}

const suggested = makeEntry({ id: 1, minutes: 45, status: "suggested", billable: true });
const approved = makeEntry({ id: 2, minutes: 30, status: "approved", billable: false, project: "Intranet" });
const dismissed = makeEntry({ id: 3, minutes: 20, status: "dismissed", project: "Lunch", description: "Pizza" });

describe("EntriesPanel states", () => {
  it("shows the skeleton while a run has no drafts and the drafts once they stream", () => {
    const { rerender } = renderPanel({ analyzing: true, streamDrafts: [], entries: [suggested] });
    expect(screen.getAllByTestId("skeleton-row")).toHaveLength(4);
    expect(screen.queryByText("Time entries")).toBeNull();
    rerender({ analyzing: true, streamDrafts: [makeEntry({ description: "Drafting checkout" })] });
    expect(screen.getByText("Writing your entries…")).toBeInTheDocument();
    expect(screen.getByText("1 so far")).toBeInTheDocument();
    expect(screen.getByText("Drafting checkout")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Approve entry" })).toBeNull();
  });

  it.each([
    ["before the first draft", []],
    ["while drafts stream", [makeEntry({ description: "Drafting checkout" })]],
  ])("offers Stop while a run is under way, %s", async (_case, streamDrafts) => {
    const { props, user, rerender } = renderPanel({ analyzing: true, streamDrafts, entries: [suggested] });
    await user.click(screen.getByRole("button", { name: "Stop" }));
    expect(props.onStopAnalysis).toHaveBeenCalledOnce();
    rerender({ analyzing: false, streamDrafts: null });
    expect(screen.queryByRole("button", { name: "Stop" })).toBeNull();
  });

  it("waits for activity on a day without entries, and notes a missing key", () => {
    renderPanel({ entries: [], hasApiKey: false });
    expect(screen.getByText("Waiting for activity")).toBeInTheDocument();
    expect(screen.getByText("Just start working — Pelmor notices by itself.")).toBeInTheDocument();
    expect(screen.getByText(/^No Claude API key set/)).toBeInTheDocument();
  });

  it("lists a day of only dismissed entries with a zero count, no Approve all and a zero total", () => {
    renderPanel({ entries: [dismissed] });
    expect(screen.getByText("Time entries").nextSibling).toHaveTextContent("0");
    expect(screen.queryByRole("button", { name: "Approve all" })).toBeNull();
    expect(screen.getByRole("button", { name: "Export" })).toBeInTheDocument();
    expect(screen.getByText("Total").nextSibling).toHaveTextContent("0m");
    expect(screen.getByRole("button", { name: /Dismissed 1/ })).toHaveAttribute("aria-expanded", "false");
  });
});

describe("EntriesPanel list", () => {
  it("totals the shown entries, approves all suggestions and opens the export", async () => {
    const { user, props } = renderPanel({ entries: [suggested, approved, dismissed] });
    expect(screen.getAllByTestId("entry-row")).toHaveLength(2);
    expect(screen.getByText("Total").parentElement).toHaveTextContent("Total1h 15m1.25h0.75h billable");
    await user.click(screen.getByRole("button", { name: "Approve all" }));
    await user.click(screen.getByRole("button", { name: "Export" }));
    expect(props.onApproveAll).toHaveBeenCalledTimes(1);
    expect(props.onExport).toHaveBeenCalledTimes(1);
  });

  it("lets the rows enter one after another, 70 ms apart and at most 420 ms late", () => {
    renderPanel({ entries: Array.from({ length: 8 }, (_, i) => makeEntry({ id: i + 1 })) });
    const delays = screen.getAllByTestId("entry-row").map((row) => (row.parentElement as HTMLElement).style.animationDelay);
    expect(delays).toEqual(["0ms", "70ms", "140ms", "210ms", "280ms", "350ms", "420ms", "420ms"]);
    expect(screen.getAllByTestId("entry-row").every((row) => row.parentElement?.classList.contains("fade-up"))).toBe(true);
  });

  it("hides Approve all once no shown entry is a suggestion", () => {
    renderPanel({ entries: [approved, dismissed] });
    expect(screen.queryByRole("button", { name: "Approve all" })).toBeNull();
  });

  it("restores or deletes a dismissed entry from the expanded section", async () => {
    const { user, props } = renderPanel({ entries: [suggested, dismissed] });
    await user.click(screen.getByRole("button", { name: /Dismissed 1/ }));
    expect(screen.getByRole("button", { name: /Dismissed 1/ })).toHaveAttribute("aria-expanded", "true");
    expect(screen.getByText("Lunch").parentElement).toHaveTextContent("Lunch — Pizza");
    await user.click(screen.getByRole("button", { name: "Restore as suggestion" }));
    await user.click(screen.getByRole("button", { name: "Delete permanently" }));
    expect(props.onRestore).toHaveBeenCalledWith(dismissed);
    expect(props.onDelete).toHaveBeenCalledWith(dismissed);
  });

  it("closes an open inline editor when a finished run rebuilds the card", async () => {
    const { user, rerender } = renderPanel({ entries: [suggested], analyzeGen: 1 });
    await user.click(screen.getByRole("button", { name: "Edit entry" }));
    expect(screen.getByLabelText("Minutes")).toBeInTheDocument();
    rerender({ entries: [suggested], analyzeGen: 1 });
    expect(screen.getByLabelText("Minutes")).toBeInTheDocument();
    rerender({ entries: [suggested], analyzeGen: 2 });
    expect(screen.queryByLabelText("Minutes")).toBeNull();
  });

  it("opens the details of a row on the entry as it was, untouched by a reload", async () => {
    const { user, rerender } = renderPanel({ entries: [suggested] });
    await user.click(screen.getByText("Checkout work"));
    const dialog = screen.getByRole("dialog", { name: "Entry details" });
    rerender({ entries: [{ ...suggested, description: "Reloaded text" }] });
    expect(within(dialog).getByLabelText("Entry description")).toHaveValue("Checkout work");
  });
});

describe("WaitingState", () => {
  const NOW = 1_750_000_000;
  const work = (over: Partial<Block>) => makeBlock({ app: "Code", ...over });

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date", "setInterval", "clearInterval"] });
    vi.setSystemTime(NOW * 1000);
  });
  afterEach(() => vi.useRealTimers());

  it("reads capturing while the last working block is fresh and redraws every 30 seconds", () => {
    renderPanel({ entries: [] as Entry[], blocks: [work({ seconds: 50 * 60, end_ts: NOW - 130 })] });
    expect(screen.getByText("Capturing your day")).toBeInTheDocument();
    expect(screen.getByText("Now · Code — 50m tracked so far")).toBeInTheDocument();
    expect(screen.getByText("Ready — hit Analyze day and get your entries")).toBeInTheDocument();
    act(() => void vi.advanceTimersByTime(30_000));
    expect(screen.getByText("Day captured")).toBeInTheDocument();
  });

  it("keeps no timer while the window is hidden and redraws as soon as it is shown", () => {
    renderPanel({ entries: [], blocks: [work({ seconds: 50 * 60, end_ts: NOW - 130 })] });
    setPageVisibility("hidden");
    expect(vi.getTimerCount()).toBe(0);
    act(() => void vi.advanceTimersByTime(60_000));
    expect(screen.getByText("Capturing your day")).toBeInTheDocument();
    setPageVisibility("visible");
    expect(screen.getByText("Day captured")).toBeInTheDocument();
    expect(vi.getTimerCount()).toBe(1);
  });

  it("shows progress toward the first useful analysis", () => {
    renderPanel({ entries: [], blocks: [work({ seconds: 44 * 60, end_ts: NOW - 3600 })] });
    expect(screen.getByText(/^Last seen Code at \d\d:\d\d · 44m tracked$/)).toBeInTheDocument();
    expect(screen.getByText("44m captured · analysis gets sharp after ~45m")).toBeInTheDocument();
    expect(screen.getByTestId("capture-progress").style.width).toMatch(/^97\.7/);
  });
});
