import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { shiftDateKey, todayKey } from "../kit/format";
import type { DayViewProps } from "./dayViewProps";
import { DayView } from "./DayView";
import { makeBlock, makeEntry, makeProject } from "../../tests/ui/support/review/testFixtures";

function renderDay(over: Partial<DayViewProps> = {}) {
  const props: DayViewProps = {
    titlesMissing: false,
    date: todayKey(),
    today: todayKey(),
    otherDayAnalyzing: false,
    now: Date.now() / 1000,
    onDateChange: vi.fn(),
    blocks: [],
    entries: [],
    projects: [makeProject()],
    meetings: [],
    analyzing: false,
    streamDrafts: null,
    analyzeGen: 0,
    hasApiKey: true,
    live: false,
    onAnalyze: vi.fn(),
    onStopAnalysis: vi.fn(),
    onApprove: vi.fn(async () => {}),
    onApproveAll: vi.fn(async () => {}),
    onSave: vi.fn(async () => {}),
    onSaveProject: vi.fn(async () => {}),
    onDelete: vi.fn(async () => {}),
    onDismiss: vi.fn(async () => {}),
    onRestore: vi.fn(async () => {}),
    onSeedDemo: vi.fn(async () => {}),
    onCopied: vi.fn(),
    ...over,
  };
  const view = render(<DayView {...props} />);
  return { props, user: userEvent.setup(), rerender: (next: Partial<DayViewProps>) => view.rerender(<DayView {...props} {...next} />) };
}

const header = () => document.querySelector("header.app-header") as HTMLElement;
const figure = (caption: string) => within(header()).getByText(caption).nextSibling?.textContent;
const analyzeButton = () => screen.getByRole("button", { name: /Analyze day|Re-analyze day|Reading your day…/ });
const work = makeBlock({ seconds: 3 * 3600 + 7 * 60 });

describe("DayView header", () => {
  it("on today has no way back and no next day", async () => {
    const { user, props } = renderDay({ blocks: [work] });
    expect(screen.getByRole("heading", { name: "Today" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Back to today" })).toBeNull();
    expect(screen.getByRole("button", { name: "Next day" })).toBeDisabled();
    await user.click(screen.getByRole("button", { name: "Previous day" }));
    expect(props.onDateChange).toHaveBeenCalledWith(shiftDateKey(todayKey(), -1));
  });

  it("on yesterday offers the way back and the next day", async () => {
    const { user, props } = renderDay({ date: shiftDateKey(todayKey(), -1), blocks: [work] });
    expect(screen.getByRole("heading", { name: "Yesterday" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Back to today" }));
    await user.click(screen.getByRole("button", { name: "Next day" }));
    expect(props.onDateChange).toHaveBeenNthCalledWith(1, todayKey());
    expect(props.onDateChange).toHaveBeenNthCalledWith(2, todayKey());
  });

  it("counts suggested entries as billable and dismissed ones nowhere", () => {
    renderDay({
      blocks: [work],
      entries: [
        makeEntry({ id: 1, minutes: 90, billable: true, status: "suggested" }),
        makeEntry({ id: 2, minutes: 120, billable: true, status: "approved" }),
        makeEntry({ id: 3, minutes: 60, billable: true, status: "dismissed" }),
        makeEntry({ id: 4, minutes: 30, billable: false, status: "approved" }),
      ],
    });
    expect(figure("Tracked")).toBe("3h 07m");
    expect(figure("Billable")).toBe("3.50h");
    const legend = within(screen.getByTestId("day-breakdown")).getAllByRole("listitem").map((li) => li.textContent);
    expect(legend).toEqual(["Billable3h 30m", "Internal30m"]);
  });

  it.each([
    ["a suggestion", { entries: [makeEntry({ status: "suggested" })] }, "Re-analyze day", true],
    ["only approved entries", { entries: [makeEntry({ status: "approved" })] }, "Analyze day", true],
    ["a run under way", { analyzing: true }, "Reading your day…", false],
  ])("with %s the button reads %s", (_, over, label, enabled) => {
    renderDay({ blocks: [work], ...over });
    expect(analyzeButton()).toHaveTextContent(label);
    expect(analyzeButton().hasAttribute("disabled")).toBe(!enabled);
  });
});

describe("DayView body", () => {
  it.each([
    ["only idle time", { blocks: [makeBlock({ app: "Away", idle: true })] }, "0m", "0.00h"],
    ["entries but no spans", { entries: [makeEntry({ minutes: 30, billable: true })] }, "0m", "0.50h"],
    ["only dismissed entries", { blocks: [work], entries: [makeEntry({ status: "dismissed" })] }, "3h 07m", "0.00h"],
  ])("a day with %s shows the two columns", (_, over, tracked, billable) => {
    renderDay(over);
    expect(screen.getByRole("region", { name: "Day timeline" })).toBeInTheDocument();
    expect(screen.getByRole("region", { name: "Time entries" })).toBeInTheDocument();
    expect(screen.queryByText("Nothing captured yet")).toBeNull();
    expect(figure("Tracked")).toBe(tracked);
    expect(figure("Billable")).toBe(billable);
    if (tracked === "0m") expect(analyzeButton()).toBeDisabled();
  });

  it.each([
    [false, "You're in the browser preview, so there's no tracker running. Load a sample day to see how Pelmor reads a workday."],
    [true, "Pelmor is quietly recording which apps and windows you use. Work as usual and this page fills itself in — or load a sample day to explore."],
  ])("an empty day (live %s) offers the sample day", async (live, text) => {
    const { user, props } = renderDay({ live });
    expect(screen.getByText("Nothing captured yet")).toBeInTheDocument();
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(screen.queryByRole("region", { name: "Day timeline" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "Load a sample day" }));
    expect(props.onSeedDemo).toHaveBeenCalledTimes(1);
  });

  it("keeps the list mode when the date changes", async () => {
    const { user, rerender } = renderDay({ blocks: [work] });
    const column = screen.getByRole("region", { name: "Day timeline" });
    expect(column).toHaveAttribute("data-timeline");
    await user.click(within(column).getByRole("button", { name: "List" }));
    expect(within(column).getByRole("button", { name: "List" })).toHaveAttribute("aria-pressed", "true");
    rerender({ date: shiftDateKey(todayKey(), -1), blocks: [makeBlock({ app: "Mail", seconds: 600 })] });
    expect(within(column).getByRole("button", { name: "List" })).toHaveAttribute("aria-pressed", "true");
    expect(within(column).getByText("Mail")).toBeInTheDocument();
  });

  it("shows the permission banner only while titles are missing", () => {
    const { rerender } = renderDay({ blocks: [work], titlesMissing: true });
    expect(screen.getByText("Only app names are being captured.")).toBeInTheDocument();
    rerender({ titlesMissing: false });
    expect(screen.queryByText("Only app names are being captured.")).toBeNull();
  });

  it("exports the shown entries only, and closes the dialog again", async () => {
    const { user } = renderDay({
      blocks: [work],
      entries: [makeEntry({ id: 1, status: "suggested" }), makeEntry({ id: 2, status: "dismissed", project: "Lunch" })],
    });
    await user.click(screen.getByRole("button", { name: "Export" }));
    const dialog = screen.getByRole("dialog", { name: "Export entries" });
    expect(within(dialog).getByText("1 entry")).toBeInTheDocument();
    expect(within(dialog).getByTestId("export-preview")).not.toHaveTextContent("Lunch");
    await user.click(within(dialog).getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog", { name: "Export entries" })).toBeNull();
  });
});
