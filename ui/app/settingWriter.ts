// Settings writes, serialised per key: each key's writes reach the store one at a
// time, each carrying the newest value asked for, so the last stored value is always
// the newest. Different keys do not wait for each other.
//
// A read of the whole map that began before a write, or that answers while one is
// still on its way, holds an older value of that key than the one on screen:
// heldSince names those keys so the reader keeps the local value for them.
//
//   read begins      write k=600       read answers (k=5)
//   ─────┬─────────────────┬─────────────────┬──────▶
//        mark()                             heldSince(mark) = {k}: k stays 600

import type { SettingsMap } from "../store/types";

export type SetSetting = (key: string, value: string) => Promise<void>;

interface KeyState {
  tail: Promise<void>;
  newest: string;
  /** Writes asked for and not settled yet. */
  queued: number;
  /** The writer's count of asks at this key's newest ask. */
  asked: number;
}

export interface SettingWriter {
  /** Resolves when this write has finished; never rejects. */
  (key: string, value: string): Promise<void>;
  /** A point in the run of writes, taken when a read of the settings begins. */
  mark(): number;
  /** Keys asked for after mark, or with a write not settled yet. */
  heldSince(mark: number): Set<string>;
}

/**
 * Returns write(key, value): a failed write calls onFailure and the chain goes on.
 */
export function createSettingWriter(setSetting: SetSetting, onFailure: () => void): SettingWriter {
  const keys = new Map<string, KeyState>();
  let asks = 0;
  const write = function write(key: string, value: string): Promise<void> {
    const state = keys.get(key) ?? { tail: Promise.resolve(), newest: value, queued: 0, asked: 0 };
    state.newest = value;
    state.queued += 1;
    state.asked = ++asks;
    const run = state.tail.then(() =>
      setSetting(key, state.newest).then(
        () => void (state.queued -= 1),
        () => {
          state.queued -= 1;
          onFailure();
        },
      ),
    );
    state.tail = run;
    keys.set(key, state);
    return run;
  } as SettingWriter;
  write.mark = () => asks;
  write.heldSince = (mark) => {
    const held = new Set<string>();
    for (const [key, state] of keys) if (state.asked > mark || state.queued > 0) held.add(key);
    return held;
  };
  return write;
}

/** The stored map, except that each held key keeps its local value (or stays absent). */
export function mergeStored(local: SettingsMap, stored: SettingsMap, held: ReadonlySet<string>): SettingsMap {
  const next = { ...stored };
  for (const key of held) {
    if (Object.prototype.hasOwnProperty.call(local, key)) next[key] = local[key]!;
    else delete next[key];
  }
  return next;
}
