import { render, screen } from "@testing-library/react";
import { DayBreakdown } from "./DayBreakdown";
import { makeBlock, makeEntry } from "../../tests/ui/support/review/testFixtures";

describe("DayBreakdown", () => {
  it("shares the whole bar among the kept parts, with a tooltip and a legend line each", () => {
    const blocks = [makeBlock({ seconds: 90 * 60 }), makeBlock({ app: "Away", idle: true, seconds: 2 * 60 })];
    render(<DayBreakdown blocks={blocks} entries={[makeEntry({ minutes: 60, billable: true })]} />);
    const bar = screen.getByTestId("day-breakdown").firstElementChild as HTMLElement;
    const segments = Array.from(bar.children) as HTMLElement[];
    expect(segments.map((s) => [s.title, s.style.width])).toEqual([
      ["Billable: 1h", "66.66666666666666%"],
      ["Unallocated: 30m", "33.33333333333333%"],
    ]);
    expect(screen.getAllByRole("listitem").map((li) => li.textContent)).toEqual(["Billable1h", "Unallocated30m"]);
  });

  it("shows nothing when every part is under three minutes", () => {
    const { container } = render(<DayBreakdown blocks={[makeBlock({ seconds: 120 })]} entries={[]} />);
    expect(container).toBeEmptyDOMElement();
  });
});
