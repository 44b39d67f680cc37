/**
 * The open modal layers, newest last. Only the newest one takes Escape and holds the
 * focus; closing a layer hands the focus back to what had it when the layer opened.
 * Plain DOM, no React: the frame component registers and unregisters its layer.
 */
export interface ModalLayer {
  /** The layer's outermost element: focus may be anywhere inside it. */
  region: HTMLElement;
  /** What had the focus when the layer opened. */
  opener: Element | null;
  /** Escape asks the layer to close; the owner removes it. */
  onEscape: () => void;
}

const layers: ModalLayer[] = [];

const TABBABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled]):not([type=hidden])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]",
].join(",");

/** The elements Tab visits inside `region`, in document order. */
export function tabbables(region: HTMLElement): HTMLElement[] {
  return [...region.querySelectorAll<HTMLElement>(TABBABLE)].filter((el) => el.tabIndex >= 0 && !el.closest("[inert],[hidden]"));
}

const top = (): ModalLayer | undefined => layers[layers.length - 1];

/** How many layers are open. */
export const openLayerCount = (): number => layers.length;

function focusInto(layer: ModalLayer): void {
  const first = tabbables(layer.region)[0];
  (first ?? layer.region).focus();
}

function onKeyDown(e: KeyboardEvent): void {
  const layer = top();
  if (!layer || e.defaultPrevented) return;
  if (e.key === "Escape") {
    e.preventDefault();
    layer.onEscape();
  } else if (e.key === "Tab") {
    trapTab(layer, e);
  }
}

/** Wraps Tab and Shift+Tab around the ends of the layer instead of leaving it. */
function trapTab(layer: ModalLayer, e: KeyboardEvent): void {
  const list = tabbables(layer.region);
  const active = document.activeElement;
  const inside = active instanceof HTMLElement && layer.region.contains(active);
  const first = list[0];
  const last = list[list.length - 1];
  let next: HTMLElement | undefined;
  if (!first || !last) next = layer.region;
  else if (!inside) next = e.shiftKey ? last : first;
  else if (e.shiftKey && active === first) next = last;
  else if (!e.shiftKey && active === last) next = first;
  if (next) {
    e.preventDefault();
    next.focus();
  }
}

/** Focus that lands behind the newest layer (a click, a script) is brought back into it. */
function onFocusIn(e: FocusEvent): void {
  const layer = top();
  if (!layer || !(e.target instanceof Node) || layer.region.contains(e.target)) return;
  focusInto(layer);
}

/**
 * Opens `layer` on top of the others. Unless something inside it already has the focus,
 * `initial` (or the first control) takes it. Returns the function that closes the layer.
 */
export function openLayer(layer: ModalLayer, initial?: HTMLElement | null): () => void {
  if (layers.length === 0) {
    window.addEventListener("keydown", onKeyDown);
    document.addEventListener("focusin", onFocusIn);
  }
  layers.push(layer);
  if (!layer.region.contains(document.activeElement)) {
    if (initial) initial.focus();
    else focusInto(layer);
  }
  return () => closeLayer(layer);
}

function closeLayer(layer: ModalLayer): void {
  const at = layers.indexOf(layer);
  if (at < 0) return;
  layers.splice(at, 1);
  if (layers.length === 0) {
    window.removeEventListener("keydown", onKeyDown);
    document.removeEventListener("focusin", onFocusIn);
  }
  const active = document.activeElement;
  const focusWasInside = active === null || active === document.body || layer.region.contains(active);
  if (!focusWasInside) return;
  if (layer.opener instanceof HTMLElement && layer.opener.isConnected) layer.opener.focus();
  else {
    const below = top();
    if (below) focusInto(below);
  }
}
