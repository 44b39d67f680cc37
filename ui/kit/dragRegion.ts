/** The shell's attribute that makes an element a window-drag region. */
export const DRAG_REGION = { "data-pelmor-drag-region": "" } as const;
