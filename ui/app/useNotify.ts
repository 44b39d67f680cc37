import { useCallback, useEffect, useRef, useState } from "react";
import type { Notify, ToastMessage } from "../kit/viewProps";

export const TOAST_MS = 5000;

/** The one toast: a new message replaces the shown one at once and gets the full 5 s. */
export function useNotify(): { toast: ToastMessage | null; notify: Notify } {
  const [toast, setToast] = useState<ToastMessage | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const notify = useCallback<Notify>((text, tone = "info") => {
    if (timer.current !== null) clearTimeout(timer.current);
    setToast({ text, tone });
    timer.current = setTimeout(() => {
      timer.current = null;
      setToast(null);
    }, TOAST_MS);
  }, []);

  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  return { toast, notify };
}
