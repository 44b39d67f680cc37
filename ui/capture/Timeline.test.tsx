import { act, fireEvent, render, screen } from "@testing-library/react";
import type { Block } from "./blocks";
import { categorize } from "./categories";
import { Timeline } from "./Timeline";

vi.mock("../kit/ipcBackend", () => ({ backend: { appIcon: () => Promise.resolve(null) } }));

const DATE = "2026-03-10";
const at = (h: number, m = 0, s = 0) => new Date(2026, 2, 10, h, m, s).getTime() / 1000;

function block(start: number, end: number, extra: Partial<Block> = {}): Block {
  const app = extra.app ?? "Code";
  return { start_ts: start, end_ts: end, seconds: end - start, app, idle: false, category: categorize(app), titles: [], ...extra };
}

const hourLabels = () => screen.getAllByText(/^\d\d:00$/).map((el) => el.textContent);
const drawnBlocks = () => screen.queryAllByTestId("timeline-block");

function renderInScroller(blocks: Block[], date = DATE, now = at(20)) {
  return render(
    <section data-timeline="">
      <Timeline blocks={blocks} date={date} now={now} />
    </section>,
  );
}

describe("Timeline grid", () => {
  it("shows 08:00 to 17:00 without activity and still draws idle blocks, hatched", () => {
    renderInScroller([block(at(10), at(11), { idle: true, app: "Away" })]);
    expect(hourLabels()).toEqual(["08:00", "09:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00", "16:00", "17:00"]);
    expect(drawnBlocks()).toHaveLength(1);
    expect(drawnBlocks()[0]).toHaveClass("hatch");
    expect(drawnBlocks()[0]).toHaveTextContent("Away");
    expect(drawnBlocks()[0]!.querySelector('[data-testid="app-letter-tile"]')).toBeNull();
  });

  it("leaves out an early short block that ends before the busy hours", () => {
    renderInScroller([block(at(7, 10), at(7, 12)), block(at(9), at(17, 30), { app: "Slack" })]);
    expect(hourLabels()[0]).toBe("09:00");
    expect(hourLabels().at(-1)).toBe("18:00");
    expect(drawnBlocks()).toHaveLength(1);
    expect(drawnBlocks()[0]).toHaveTextContent("Slack");
    expect(drawnBlocks()[0]!.querySelector('[data-testid="app-letter-tile"]')).toHaveTextContent("S");
  });

  it("draws a 30-second block 5 px high with a tooltip but no text", () => {
    renderInScroller([block(at(9), at(13)), block(at(12), at(12, 0, 30), { titles: [{ title: "PR #12", seconds: 30 }] })]);
    const small = drawnBlocks()[1];
    expect(small).toHaveStyle({ height: "5px" });
    expect(small).toBeEmptyDOMElement();
    expect(small).toHaveAttribute("title", "12:00\u201312:00 \u00b7 Code \u00b7 1m\nPR #12 (1m)");
  });

  it("shows the top title on a second line only in a box at least 46 px high", () => {
    const titles = [{ title: "<b>not markup</b>", seconds: 1800 }];
    renderInScroller([block(at(9), at(9, 30), { titles }), block(at(10), at(10, 10), { titles })]);
    // 30 min × 2.1 = 63 px shows the title; 10 min = 21 px does not.
    expect(screen.getAllByText("<b>not markup</b>")).toHaveLength(1);
  });

  it.each([
    ["a personal block", { personal: true as const }, { opacity: "0.65", borderLeftColor: "var(--color-ink-3)", borderLeftWidth: "2.5px" }],
    ["a plain block", {}, { background: "#8b96ff1e", borderLeftColor: "#8b96ff", borderLeftWidth: "2.5px" }],
  ])("styles %s", (_name, extra, style) => {
    renderInScroller([block(at(9), at(10), extra)]);
    expect(drawnBlocks()[0]).toHaveStyle(style);
  });

  it("draws meetings inside the grid with their tooltip and skips the others", () => {
    render(
      <Timeline
        blocks={[block(at(9), at(12))]}
        date={DATE}
        now={at(20)}
        meetings={[
          { start_ts: at(10), end_ts: at(10, 30), title: "Weekly sync" },
          { start_ts: at(7), end_ts: at(9), title: "Too early" },
        ]}
      />,
    );
    const meetings = screen.getAllByTestId("timeline-meeting");
    expect(meetings).toHaveLength(1);
    expect(meetings[0]).toHaveAttribute("title", "10:00\u201310:30 \u00b7 Weekly sync");
    expect(meetings[0]).toHaveStyle({ top: "126px", left: "54px", width: "8px" });
  });
});

describe("Timeline now line", () => {
  it.each([
    ["today inside the grid", DATE, at(12), true],
    ["another day", "2026-03-09", at(12), false],
    ["today after the grid", DATE, at(20), false],
  ])("%s", (_name, date, now, shown) => {
    renderInScroller([block(at(9), at(17))], date, now);
    const line = screen.queryByTestId("timeline-now");
    expect(line !== null).toBe(shown);
    if (line) expect(line).toHaveStyle({ top: `${3 * 60 * 2.1 - 1}px` });
  });
});

describe("Timeline zoom", () => {
  const button = (name: string) => screen.getByRole("button", { name });

  it("steps up to 333 % and disables +, and the percentage resets to 100 %", () => {
    renderInScroller([block(at(9), at(17))]);
    for (let i = 0; i < 5; i++) fireEvent.click(button("Zoom in"));
    expect(screen.getByTitle("Reset zoom")).toHaveTextContent("333%");
    expect(button("Zoom in")).toBeDisabled();
    expect(screen.getByTestId("timeline-grid")).toHaveStyle({ height: `${8 * 60 * 7 + 24}px` });
    fireEvent.click(screen.getByTitle("Reset zoom"));
    expect(screen.getByTitle("Reset zoom")).toHaveTextContent("100%");
    for (let i = 0; i < 3; i++) fireEvent.click(button("Zoom out"));
    expect(screen.getByTitle("Reset zoom")).toHaveTextContent("43%");
    expect(button("Zoom out")).toBeDisabled();
  });

  /** A scroll container at client y 100, 400 px high; the grid starts 30 px into it. */
  function fakeLayout(container: HTMLElement) {
    const scroller = container.querySelector<HTMLElement>("[data-timeline]")!;
    const grid = screen.getByTestId("timeline-grid");
    let scrollTop = 0;
    Object.defineProperty(scroller, "scrollTop", { get: () => scrollTop, set: (v: number) => (scrollTop = v) });
    scroller.getBoundingClientRect = () => new DOMRect(0, 100, 300, 400);
    grid.getBoundingClientRect = () => new DOMRect(0, 130 - scrollTop, 300, 1000);
    const gridTop = () => 130 - scrollTop;
    return { grid, gridTop, scrollTop: () => scrollTop };
  }

  it("keeps the minute at the container's middle in place when a button zooms", () => {
    const { container } = renderInScroller([block(at(9), at(17))]);
    const layout = fakeLayout(container);
    const minute = (300 - layout.gridTop()) / 2.1;
    fireEvent.click(button("Zoom in"));
    expect(layout.gridTop() + minute * 2.1 * 1.35).toBeCloseTo(300);
    const scrolled = layout.scrollTop();
    expect(scrolled).toBeGreaterThan(0);
    fireEvent.click(screen.getByTitle("Reset zoom"));
    expect(layout.scrollTop()).toBe(scrolled);
  });

  it("zooms on Ctrl + wheel around the pointer and leaves other wheel events alone", () => {
    const { container } = renderInScroller([block(at(9), at(17))]);
    const layout = fakeLayout(container);
    const minute = (250 - layout.gridTop()) / 2.1;

    const plain = new WheelEvent("wheel", { deltaY: -100, clientY: 250, bubbles: true, cancelable: true });
    act(() => {
      layout.grid.dispatchEvent(plain);
    });
    expect(plain.defaultPrevented).toBe(false);
    expect(screen.getByTitle("Reset zoom")).toHaveTextContent("100%");

    const pinch = new WheelEvent("wheel", { deltaY: -50, clientY: 250, ctrlKey: true, bubbles: true, cancelable: true });
    act(() => {
      layout.grid.dispatchEvent(pinch);
    });
    expect(pinch.defaultPrevented).toBe(true);
    const zoom = 2.1 * Math.exp(0.5);
    expect(screen.getByTitle("Reset zoom")).toHaveTextContent(`${Math.round((zoom / 2.1) * 100)}%`);
    expect(layout.gridTop() + minute * zoom).toBeCloseTo(250);
  });

  it("keeps the pointer's minute when several pinch events arrive before one redraw", () => {
    const { container } = renderInScroller([block(at(9), at(17))]);
    const layout = fakeLayout(container);
    const minute = (250 - layout.gridTop()) / 2.1;
    const pinch = () => new WheelEvent("wheel", { deltaY: -20, clientY: 250, ctrlKey: true, bubbles: true, cancelable: true });
    act(() => {
      layout.grid.dispatchEvent(pinch());
      layout.grid.dispatchEvent(pinch());
    });
    const zoom = 2.1 * Math.exp(0.4);
    expect(screen.getByTitle("Reset zoom")).toHaveTextContent(`${Math.round((zoom / 2.1) * 100)}%`);
    expect(layout.gridTop() + minute * zoom).toBeCloseTo(250);
  });
});
