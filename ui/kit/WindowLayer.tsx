import type { ReactNode } from "react";
import { createPortal } from "react-dom";

/**
 * Puts a full-window layer (fixed, inset 0) at the top of the page instead of where
 * its opener sits: an ancestor with a transform or an entrance animation would
 * otherwise become its frame and clip it to a column in some engines.
 */
export function WindowLayer({ children }: { children: ReactNode }) {
  return createPortal(children, document.body);
}
