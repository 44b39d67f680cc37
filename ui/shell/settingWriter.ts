// Settings writes, serialised per key: each key's writes reach the store one at a
// time, each carrying the newest value asked for, so the last stored value is always
// the newest. Different keys do not wait for each other.

export type SetSetting = (key: string, value: string) => Promise<void>;

interface KeyState {
  tail: Promise<void>;
  newest: string;
}

/**
 * Returns write(key, value): resolves when this write has finished, never rejects;
 * a failed write calls onFailure and the chain goes on.
 */
export function createSettingWriter(setSetting: SetSetting, onFailure: () => void) {
  const keys = new Map<string, KeyState>();
  return function write(key: string, value: string): Promise<void> {
    const state = keys.get(key) ?? { tail: Promise.resolve(), newest: value };
    state.newest = value;
    const run = state.tail.then(() =>
      setSetting(key, state.newest).catch(() => {
        onFailure();
      }),
    );
    state.tail = run;
    keys.set(key, state);
    return run;
  };
}
