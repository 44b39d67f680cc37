// Test helper: a stand-in for the shell's injected object that records messages,
// answers them through a handler and lets the test push events.
import type { Envelope, ShellBridge } from "../../../../ui/api/bridge";

export type Message = { cmd: string; args: Record<string, unknown> };

export interface FakeBridge {
  sent: Message[];
  emit(channel: string, payload: unknown): void;
  listenerCount(): number;
}

export function installFakeBridge(answer: (m: Message) => Envelope | Promise<Envelope> = () => ({ ok: null })): FakeBridge {
  const sent: Message[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const bridge: ShellBridge = {
    post: async (m) => {
      const message = m as Message;
      sent.push(message);
      return answer(message);
    },
    on(channel, listener) {
      const set = listeners.get(channel) ?? new Set();
      listeners.set(channel, set);
      set.add(listener);
      return () => {
        set.delete(listener);
        if (set.size === 0) listeners.delete(channel);
      };
    },
  };
  window.__PELMOR__ = bridge;
  return {
    sent,
    emit: (channel, payload) => listeners.get(channel)?.forEach((l) => l(payload)),
    listenerCount: () => [...listeners.values()].reduce((n, s) => n + s.size, 0),
  };
}
