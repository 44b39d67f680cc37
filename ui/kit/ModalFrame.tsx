import { useEffect, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import { openLayer } from "./modalStack";
import { WindowLayer } from "./WindowLayer";

/**
 * Makes the element behind `region` a modal layer while the component is mounted: it
 * holds the focus, takes Escape while it is the newest layer, and gives the focus back
 * to its opener when it goes. `initialFocus` takes the focus on open unless something
 * inside (an autofocused field) already has it.
 */
export function useModalLayer(
  region: RefObject<HTMLElement | null>,
  onEscape: () => void,
  initialFocus?: RefObject<HTMLElement | null>,
): void {
  // Read during the first render, before anything inside can take the focus.
  const [opener] = useState(() => document.activeElement);
  const escape = useRef(onEscape);
  useLayoutEffect(() => {
    escape.current = onEscape;
  });
  useEffect(() => {
    const element = region.current;
    if (!element) return;
    return openLayer({ region: element, opener, onEscape: () => escape.current() }, initialFocus?.current);
  }, [region, opener, initialFocus]);
}

export interface ModalFrameProps {
  /** The dialog's accessible name. */
  label: string;
  /** Card width class, e.g. "max-w-lg". */
  widthClass: string;
  onClose: () => void;
  role?: "dialog" | "alertdialog";
  /** Stacking class of the backdrop; layers opened later draw above earlier ones. */
  layerClass?: string;
  cardClass?: string;
  initialFocus?: RefObject<HTMLElement | null>;
  children: ReactNode;
}

/**
 * A modal card over a dimmed backdrop. A mouse press that starts on the backdrop itself
 * closes it (a drag out of the card does not), and so does Escape while it is on top.
 */
export function ModalFrame(props: ModalFrameProps) {
  const { label, widthClass, onClose, role = "dialog", layerClass = "z-50", cardClass = "", initialFocus, children } = props;
  const backdrop = useRef<HTMLDivElement>(null);
  useModalLayer(backdrop, onClose, initialFocus);

  return (
    <WindowLayer>
      <div
        ref={backdrop}
        tabIndex={-1}
        className={`fixed inset-0 ${layerClass} flex items-center justify-center bg-black/60 p-6 outline-none`}
        onMouseDown={(e) => {
          if (e.target === e.currentTarget) onClose();
        }}
      >
        <div
          role={role}
          aria-modal="true"
          aria-label={label}
          className={`fade-up flex w-full flex-col rounded-2xl border border-line bg-card shadow-2xl ${widthClass} ${cardClass}`}
        >
          {children}
        </div>
      </div>
    </WindowLayer>
  );
}
