import { useEffect, useRef, useState } from "react";
import type { Backend } from "../store/backend";
import type { Notify } from "../kit/viewProps";
import type { Entry, Project, SettingsMap } from "../store/types";
import { collectedLines, collectHours } from "./collectHours";
import { isDateKey, type LineMode } from "./editorModel";
import type { InvoiceLine } from "./lines";
import { errorText } from "./notifyOnError";

export interface CollectInput {
  enabled: boolean;
  client: string;
  start: string;
  end: string;
  mode: LineMode;
  /** A new value collects again with the same inputs (the store refused hours collected before). */
  round: number;
}

export interface CollectState {
  collecting: boolean;
  entries: Entry[];
  alreadyBilled: number;
}

/**
 * Collects again whenever client, period, mode or round change, replacing the lines. A run
 * that a newer run or closing overtakes drops its results and tells nothing.
 */
export function useCollectHours(
  input: CollectInput,
  backend: Pick<Backend, "entriesForDate">,
  projects: readonly Project[],
  settings: SettingsMap,
  setLines: (lines: InvoiceLine[]) => void,
  notify: Notify,
): CollectState {
  const [state, setState] = useState<CollectState>({ collecting: false, entries: [], alreadyBilled: 0 });
  const run = useRef(0);
  // Read when a run ends, so a settings or projects change alone does not collect again.
  const latest = useRef({ backend, projects, settings, setLines, notify });
  latest.current = { backend, projects, settings, setLines, notify };
  const { enabled, client, start, end, mode, round } = input;

  useEffect(() => {
    if (!enabled || client === "" || !isDateKey(start) || !isDateKey(end)) return;
    const id = ++run.current;
    const current = () => run.current === id;
    const { backend: b, projects: p } = latest.current;
    setState((s) => ({ ...s, collecting: true }));
    collectHours(b, p, client, start, end, current)
      .then((got) => {
        if (!got || !current()) return;
        const now = latest.current;
        now.setLines(collectedLines(got.entries, mode, now.projects, now.settings));
        setState({ collecting: false, entries: got.entries, alreadyBilled: got.alreadyBilled });
      })
      .catch((e: unknown) => {
        if (current()) latest.current.notify(`Failed to collect hours: ${errorText(e)}`, "error");
      })
      .finally(() => {
        if (current()) setState((s) => ({ ...s, collecting: false }));
      });
    return () => {
      run.current += 1;
      setState((s) => ({ ...s, collecting: false }));
    };
  }, [enabled, client, start, end, mode, round]);

  return state;
}
