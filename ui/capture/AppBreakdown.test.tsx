import { fireEvent, render, screen, within } from "@testing-library/react";
import type { Block, BlockTitle } from "./blocks";
import { categorize } from "./categories";
import { AppBreakdown } from "./AppBreakdown";
import { PlatformContext, type Platform } from "../kit/platformText";

vi.mock("../kit/ipcBackend", () => ({ backend: { appIcon: () => Promise.resolve(null) } }));

let clock = 1_800_000_000;
function block(app: string, seconds: number, titles: BlockTitle[] = [], extra: Partial<Block> = {}): Block {
  const start = (clock += 3600);
  return { start_ts: start, end_ts: start + seconds, seconds, app, idle: false, category: categorize(app), titles, ...extra };
}
const away = (seconds: number) => block("Away", seconds, [], { idle: true });
const titles = (n: number) => Array.from({ length: n }, (_, i) => ({ title: `Window ${i + 1}`, seconds: (20 - i) * 60 }));
const rowButton = (app: string) => screen.getByRole("button", { name: new RegExp(`^${app}`) });

describe("AppBreakdown", () => {
  it("says nothing was captured when no application reaches a minute, away time or not", () => {
    render(<AppBreakdown blocks={[block("Slack", 59), away(3600)]} />);
    expect(screen.getByText("Nothing captured yet.")).toBeInTheDocument();
    expect(screen.queryByText("Away")).toBeNull();
  });

  it.each<[Block, string, Platform]>([
    [block("Code", 3600, titles(1)), "1 context", "linux"],
    [block("Code", 3600, titles(2)), "2 contexts", "linux"],
    [block("Code", 3600), "no window titles", "linux"],
    [block("Code", 3600, titles(2), { personal: true }), "personal \u2014 stays on this Mac", "macos"],
    [block("Code", 3600, titles(2), { personal: true }), "personal \u2014 stays on this computer", "linux"],
    [block("Code", 3600, titles(2), { personal: true }), "personal \u2014 stays on this computer", null],
  ])("describes a row: %#", (b, subtitle, platform) => {
    render(
      <PlatformContext.Provider value={platform}>
        <AppBreakdown blocks={[b]} />
      </PlatformContext.Provider>,
    );
    expect(rowButton("Code")).toHaveTextContent(`Code${subtitle}1h`);
  });

  it("opens one row at a time, listing six titles and how many more exist", () => {
    render(<AppBreakdown blocks={[block("Code", 7200, titles(9)), block("Slack", 600, titles(1))]} />);
    const code = rowButton("Code");
    expect(code).toHaveAttribute("aria-expanded", "false");
    fireEvent.click(code);
    expect(code).toHaveAttribute("aria-expanded", "true");
    const list = screen.getByRole("list");
    expect(within(list).getAllByRole("listitem").map((li) => li.textContent)).toEqual([
      "Window 120m",
      "Window 219m",
      "Window 318m",
      "Window 417m",
      "Window 516m",
      "Window 615m",
      "+3 more",
    ]);
    fireEvent.click(rowButton("Slack"));
    expect(code).toHaveAttribute("aria-expanded", "false");
    expect(screen.queryByText("Window 2")).toBeNull();
    fireEvent.click(rowButton("Slack"));
    expect(screen.queryByRole("list")).toBeNull();
  });

  it("shows application names and window titles as text, never as markup", () => {
    const app = "<i>Code</i>";
    render(<AppBreakdown blocks={[block(app, 600, [{ title: '<img src="x" onerror="alert(1)">', seconds: 600 }])]} />);
    fireEvent.click(screen.getByRole("button", { name: /^<i>Code<\/i>/ }));
    expect(screen.getByText('<img src="x" onerror="alert(1)">')).toBeInTheDocument();
    expect(document.querySelector("i, img, [onerror]")).toBeNull();
  });

  it.each([
    [59, null],
    [60, "1m"],
  ])("shows the Away row for %s s of away time: %s", (seconds, shown) => {
    render(<AppBreakdown blocks={[block("Code", 600), away(seconds)]} />);
    const row = screen.queryByTestId("away-row");
    if (shown === null) expect(row).toBeNull();
    else expect(row).toHaveTextContent(`Away${shown}`);
  });
});
