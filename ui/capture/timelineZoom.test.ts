import {
  TIMELINE_DEFAULT_ZOOM,
  anchorAt,
  anchorScrollDelta,
  canZoomIn,
  canZoomOut,
  wheelZoom,
  zoomIn,
  zoomOut,
  zoomPercent,
} from "./timelineZoom";

function presses(step: (z: number) => number, n: number): number[] {
  const seen: number[] = [];
  let z = TIMELINE_DEFAULT_ZOOM;
  for (let i = 0; i < n; i++) seen.push((z = step(z)));
  return seen;
}

describe("zoom steps", () => {
  it("zooms in by 1.35 up to the clamp of 7, then disables +", () => {
    const seen = presses(zoomIn, 6);
    [2.835, 3.827, 5.167, 6.975].forEach((z, i) => expect(seen[i]).toBeCloseTo(z, 3));
    expect(seen[4]).toBe(7);
    expect(seen[5]).toBe(7);
    expect(canZoomIn(seen[3])).toBe(true);
    expect(canZoomIn(seen[4])).toBe(false);
    expect(zoomPercent(seen[4])).toBe("333%");
  });

  it("zooms out to the clamp of 0.9 at the third press, then disables −", () => {
    const seen = presses(zoomOut, 3);
    expect(seen[1]).toBeGreaterThan(0.9);
    expect(canZoomOut(seen[1])).toBe(true);
    expect(seen[2]).toBe(0.9);
    expect(canZoomOut(seen[2])).toBe(false);
    expect(zoomPercent(seen[2])).toBe("43%");
  });

  it("reads 100% at the default", () => {
    expect(zoomPercent(TIMELINE_DEFAULT_ZOOM)).toBe("100%");
  });

  it.each([
    [-100, 2.1 * Math.E],
    [50, 2.1 / Math.sqrt(Math.E)],
    [0, 2.1],
    [-1000, 7],
    [1000, 0.9],
  ])("a pinch of deltaY %s gives %s", (deltaY, zoom) => {
    expect(wheelZoom(TIMELINE_DEFAULT_ZOOM, deltaY)).toBeCloseTo(zoom, 10);
  });
});

describe("zoom anchor", () => {
  it("keeps the anchored minute under the same screen position", () => {
    // The grid's top is 80 px above the viewport top (scrolled); the pointer is at y 300.
    const gridTopBefore = -80;
    const anchor = anchorAt(300, gridTopBefore, 2);
    expect(anchor.minute).toBe(190);
    const delta = anchorScrollDelta(anchor, 4, gridTopBefore);
    // After scrolling by delta the grid's top moves up by delta; the minute lands at 300.
    expect(gridTopBefore - delta + anchor.minute * 4).toBeCloseTo(300);
  });
});
