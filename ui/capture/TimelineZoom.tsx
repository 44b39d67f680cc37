import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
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
  type ZoomAnchor,
} from "./timelineZoom";

/** The element the day view marks as the timeline's scroll container. */
const SCROLL_CONTAINER = "[data-timeline]";

export interface TimelineZoom {
  zoom: number;
  zoomIn: () => void;
  zoomOut: () => void;
  reset: () => void;
}

/**
 * Zoom state of a timeline grid. Button steps keep the minute at the scroll
 * container's vertical middle in place, Ctrl + wheel (a trackpad pinch) the minute
 * under the pointer; reset keeps the scroll position.
 */
export function useTimelineZoom(gridRef: RefObject<HTMLElement | null>): TimelineZoom {
  const [zoom, setZoom] = useState(TIMELINE_DEFAULT_ZOOM);
  const zoomRef = useRef(zoom);
  zoomRef.current = zoom;
  /** The zoom the grid's current layout was drawn at; anchors are read against it. */
  const drawnZoom = useRef(zoom);
  const pending = useRef<ZoomAnchor | null>(null);

  const container = useCallback(
    () => gridRef.current?.closest<HTMLElement>(SCROLL_CONTAINER) ?? null,
    [gridRef],
  );

  /** Changes the zoom, remembering which minute should stay at screen position y. */
  const zoomAround = useCallback(
    (next: number, screenY: number | null) => {
      const current = zoomRef.current;
      if (next === current) return; // nothing will be drawn, so no anchor may linger
      const grid = gridRef.current;
      // Several pinch events may arrive before a redraw: the layout still shows the
      // drawn zoom, not the one the last event asked for.
      pending.current =
        grid && screenY !== null ? anchorAt(screenY, grid.getBoundingClientRect().top, drawnZoom.current) : null;
      zoomRef.current = next;
      setZoom(next);
    },
    [gridRef],
  );

  const middleOfContainer = useCallback((): number | null => {
    const box = container()?.getBoundingClientRect();
    return box ? box.top + box.height / 2 : null;
  }, [container]);

  useLayoutEffect(() => {
    const anchor = pending.current;
    const grid = gridRef.current;
    const scroller = container();
    drawnZoom.current = zoom;
    pending.current = null;
    if (!anchor || !grid || !scroller) return;
    scroller.scrollTop += anchorScrollDelta(anchor, zoom, grid.getBoundingClientRect().top);
  }, [zoom, gridRef, container]);

  useEffect(() => {
    const grid = gridRef.current;
    if (!grid) return;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      zoomAround(wheelZoom(zoomRef.current, event.deltaY), event.clientY);
    };
    // Not passive: a pinch must not also scroll the page.
    grid.addEventListener("wheel", onWheel, { passive: false });
    return () => grid.removeEventListener("wheel", onWheel);
  }, [gridRef, zoomAround]);

  return {
    zoom,
    zoomIn: () => zoomAround(zoomIn(zoomRef.current), middleOfContainer()),
    zoomOut: () => zoomAround(zoomOut(zoomRef.current), middleOfContainer()),
    reset: () => zoomAround(TIMELINE_DEFAULT_ZOOM, null),
  };
}

const zoomButton =
  "btn-pop figure flex h-6 items-center justify-center rounded-md bg-card-2 px-2 text-[11.5px] text-ink-2 hover:text-ink disabled:cursor-default disabled:opacity-40";

interface StepButtonProps {
  label: string;
  text: string;
  enabled: boolean;
  onClick: () => void;
}

function StepButton({ label, text, enabled, onClick }: StepButtonProps) {
  return (
    <button type="button" className={zoomButton} aria-label={label} disabled={!enabled} onClick={onClick}>
      {text}
    </button>
  );
}

/**
 * The class of the caption row a scroll container may keep stuck above the timeline;
 * the zoom buttons stick right under it, so zooming never scrolls them away.
 */
export const TIMELINE_CAPTION_HEIGHT = "h-11";

/**
 * "−", the percentage (resets) and "+", right-aligned above the grid, on a bar
 * across the whole column: blocks scroll under the bar, never beside its buttons
 * with their labels half covered.
 */
export function ZoomControls({ zoom }: { zoom: TimelineZoom }) {
  return (
    <div data-testid="timeline-zoom" className="sticky top-11 z-10 -mx-3 flex justify-end gap-1 bg-surface px-3 pb-2 pr-4.5">
      <StepButton label="Zoom out" text={"\u2212"} enabled={canZoomOut(zoom.zoom)} onClick={zoom.zoomOut} />
      <button type="button" className={`${zoomButton} min-w-12`} title="Reset zoom" onClick={zoom.reset}>
        {zoomPercent(zoom.zoom)}
      </button>
      <StepButton label="Zoom in" text="+" enabled={canZoomIn(zoom.zoom)} onClick={zoom.zoomIn} />
    </div>
  );
}
