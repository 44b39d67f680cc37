// Secrets go to the credential store, where every write may raise a keyring prompt:
// through the whole root, a store that counts writes sees one per edit.
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { LocalStorageBackend } from "../store/localStorageBackend";
import { SECRET_PAUSE_MS } from "../kit/SecretField";

/** The shell's backend over memory; writes counted per key. */
function countingStore() {
  const items = new Map<string, string>();
  const storage = { getItem: (k: string) => items.get(k) ?? null, setItem: (k: string, v: string) => void items.set(k, v) } as Storage;
  const b = new LocalStorageBackend(storage);
  Object.defineProperty(b, "live", { value: true });
  const writes: [string, string][] = [];
  const set = b.setSetting.bind(b);
  b.setSetting = (key, value) => {
    writes.push([key, value]);
    return set(key, value);
  };
  return { b, writes, of: (key: string) => writes.filter(([k]) => k === key).map(([, v]) => v) };
}

/** One change per key press, as the page sees typing; the fake clock does not move. */
async function type(field: HTMLElement, text: string) {
  const start = (field as HTMLInputElement).value;
  for (let i = 1; i <= text.length; i++) {
    fireEvent.change(field, { target: { value: start + text.slice(0, i) } });
    await flush();
  }
}
const pause = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

const flush = () =>
  act(async () => {
    for (let i = 0; i < 40; i++) await Promise.resolve();
  });

async function openSettings(section: string) {
  const store = countingStore();
  await store.b.setSetting("onboarded", "1");
  store.writes.length = 0;
  render(<AppRoot backend={store.b} />);
  await flush();
  fireEvent.click(screen.getByRole("button", { name: "Settings" }));
  fireEvent.click(screen.getByRole("button", { name: section }));
  if (section === "Pelmor AI") fireEvent.click(screen.getByRole("button", { name: "Advanced — use your own key" }));
  return store;
}

// The whole interface is a large module graph: loaded once, outside the tests' time.
let AppRoot: typeof import("../app/AppRoot").AppRoot;
beforeAll(async () => {
  const root = await import("../app/AppRoot");
  AppRoot = root.AppRoot;
  await root.loadSettingsView();
}, 120_000);

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

const FIELDS = [
  ["api_key", "Pelmor AI", "Claude API key"],
  ["gateway_key", "Pelmor AI", "Vercel AI Gateway key"],
  ["google_client_secret", "Calendar", "Client secret"],
  ["calendar_ics_url", "Calendar", "Or: calendar feed (secret iCal URL)"],
] as const;

type Ending = "leaving the field" | "Enter" | "a pause";
const ENDINGS: Ending[] = ["leaving the field", "Enter", "a pause"];

describe("secret fields", () => {
  it.each(FIELDS.flatMap(([key, section, label]) => ENDINGS.map((end) => [key, end, section, label] as const)))(
    "%s: typing a key, then %s, is one write",
    async (key, end, section, label) => {
      const { of } = await openSettings(section);
      const field = screen.getByLabelText(label);
      field.focus();
      await type(field, "sk-ant-1234567");
      expect(field).toHaveValue("sk-ant-1234567");
      expect(of(key)).toEqual([]);
      if (end === "leaving the field") fireEvent.blur(field);
      if (end === "Enter") fireEvent.keyDown(field, { key: "Enter" });
      if (end === "a pause") {
        await pause(SECRET_PAUSE_MS - 1);
        expect(of(key)).toEqual([]);
        await pause(1);
      }
      await flush();
      expect(of(key)).toEqual(["sk-ant-1234567"]);
      // What follows the end of an edit writes nothing more.
      fireEvent.blur(field);
      await pause(SECRET_PAUSE_MS * 2);
      expect(of(key)).toEqual(["sk-ant-1234567"]);
      expect(field).toHaveValue("sk-ant-1234567");
    },
  );

  it("writes a paste once, a second edit once more, and an emptied field as empty", async () => {
    const { of } = await openSettings("Pelmor AI");
    const field = screen.getByLabelText("Claude API key");
    fireEvent.change(field, { target: { value: "sk-ant-pasted" } });
    await pause(SECRET_PAUSE_MS);
    await type(field, "-2");
    fireEvent.blur(field);
    await flush();
    fireEvent.change(field, { target: { value: "" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await flush();
    expect(of("api_key")).toEqual(["sk-ant-pasted", "sk-ant-pasted-2", ""]);
  });

  it("stores an edit still open when the section changes", async () => {
    const { of } = await openSettings("Pelmor AI");
    await type(screen.getByLabelText("Claude API key"), "sk-ant-1");
    fireEvent.click(screen.getByRole("button", { name: "General" }));
    await flush();
    expect(of("api_key")).toEqual(["sk-ant-1"]);
  });

  it("leaves other fields writing on every change", async () => {
    const { of } = await openSettings("Invoicing");
    await type(screen.getByLabelText("Business name"), "Acme");
    await flush();
    expect(of("biz_name")).toEqual(["A", "Ac", "Acm", "Acme"]);
  });
});
