// Zoom arithmetic of the day timeline, in pixels per minute. Pure: the component
// reads the positions from layout and hands them in.

export const TIMELINE_DEFAULT_ZOOM = 2.1;
export const TIMELINE_MIN_ZOOM = 0.9;
export const TIMELINE_MAX_ZOOM = 7;
export const ZOOM_STEP = 1.35;
/** Wheel delta to exponent: a pinch of deltaY d scales by e^(-d × 0.01). */
const WHEEL_RATE = 0.01;

export function clampZoom(zoom: number): number {
  return Math.min(TIMELINE_MAX_ZOOM, Math.max(TIMELINE_MIN_ZOOM, zoom));
}

export function zoomIn(zoom: number): number {
  return clampZoom(zoom * ZOOM_STEP);
}

export function zoomOut(zoom: number): number {
  return clampZoom(zoom / ZOOM_STEP);
}

export function wheelZoom(zoom: number, deltaY: number): number {
  return clampZoom(zoom * Math.exp(-deltaY * WHEEL_RATE));
}

export const canZoomIn = (zoom: number): boolean => zoom < TIMELINE_MAX_ZOOM;
export const canZoomOut = (zoom: number): boolean => zoom > TIMELINE_MIN_ZOOM;

/** The zoom as a rounded percentage of the default, e.g. "100%". */
export function zoomPercent(zoom: number): string {
  return `${Math.round((zoom / TIMELINE_DEFAULT_ZOOM) * 100)}%`;
}

/** A minute of the grid and the screen position (client y) that should keep showing it. */
export interface ZoomAnchor {
  minute: number;
  screenY: number;
}

/** The anchor for a screen position, given the grid's top on screen and the zoom in force. */
export function anchorAt(screenY: number, gridTop: number, zoom: number): ZoomAnchor {
  return { minute: (screenY - gridTop) / zoom, screenY };
}

/**
 * How far to scroll after the new zoom has been drawn so that the anchor's minute is
 * back under its screen position; `gridTop` is the grid's top on screen after the redraw.
 */
export function anchorScrollDelta(anchor: ZoomAnchor, newZoom: number, gridTop: number): number {
  return anchor.minute * newZoom - (anchor.screenY - gridTop);
}
