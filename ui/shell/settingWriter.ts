// Settings writes, serialised per key: each key's writes reach the store one at a
// time, each carrying the newest value asked for, so the last stored value is always
// the newest. Different keys do not wait for each other.

export type SetSetting = (key: string, value: string) => Promise<void>;

interface KeyState {
  tail: Promise<void>;
  newest: string;
  /** Writes asked for and not settled yet. */
  queued: number;
}

/**
 * Returns write(key, value): resolves when this write has finished, never rejects;
 * a failed write calls onFailure and the chain goes on. onRefused(key) follows
 * when no later write of that key is waiting, so the caller can show the stored
 * value again.
 */
export function createSettingWriter(setSetting: SetSetting, onFailure: () => void, onRefused?: (key: string) => void) {
  const keys = new Map<string, KeyState>();
  return function write(key: string, value: string): Promise<void> {
    const state = keys.get(key) ?? { tail: Promise.resolve(), newest: value, queued: 0 };
    state.newest = value;
    state.queued += 1;
    const run = state.tail.then(() =>
      setSetting(key, state.newest).then(
        () => void (state.queued -= 1),
        () => {
          state.queued -= 1;
          onFailure();
          if (state.queued === 0) onRefused?.(key);
        },
      ),
    );
    state.tail = run;
    keys.set(key, state);
    return run;
  };
}
