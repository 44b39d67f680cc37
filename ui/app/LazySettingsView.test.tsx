import { act, fireEvent, render, screen } from "@testing-library/react";
import { deferred } from "../../tests/ui/support/store/testFixtures";
import type { SettingsViewProps } from "../kit/viewProps";
import { chunkLoader } from "./chunkLoader";
import { lazySettingsView, type SettingsModule } from "./LazySettingsView";

const MODULE: SettingsModule = {
  SettingsView: ({ settings }: SettingsViewProps) => <section aria-label="Settings">Loaded for {settings.biz_name}</section>,
};
const PROPS = { settings: { biz_name: "Fjord" } } as unknown as SettingsViewProps;

/** An import that answers its n-th request with the n-th outcome: a module, or anything else to reject with. */
function scriptedImport(...outcomes: unknown[]) {
  const importer = vi.fn(async () => {
    const next = outcomes[importer.mock.calls.length - 1];
    if (next === MODULE) return MODULE;
    throw next;
  });
  return importer;
}

const flush = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
const alert = () => screen.queryByRole("alert");
const retry = () => fireEvent.click(screen.getByRole("button", { name: "Try again" }));

describe("chunkLoader", () => {
  it("shares one import between callers while it is on its way and after it succeeded", async () => {
    const answer = deferred<string>();
    const importer = vi.fn(() => answer.promise);
    const chunk = chunkLoader(importer);
    const both = Promise.all([chunk.load(), chunk.load()]);
    expect(chunk.loaded()).toBeNull();
    answer.resolve("m");
    expect(await both).toEqual(["m", "m"]);
    expect(await chunk.load()).toBe("m");
    expect(chunk.loaded()).toBe("m");
    expect(importer).toHaveBeenCalledTimes(1);
  });

  it("requests the script again after a failed import, and every caller of the failed one sees the failure", async () => {
    const importer = scriptedImport(new Error("offline"), MODULE);
    const chunk = chunkLoader(importer);
    const first = [chunk.load(), chunk.load()];
    await expect(Promise.all(first)).rejects.toThrow("offline");
    await expect(first[1]).rejects.toThrow("offline");
    expect(chunk.loaded()).toBeNull();
    expect(await chunk.load()).toBe(MODULE);
    expect(importer).toHaveBeenCalledTimes(2);
  });
});

describe("the settings view while its script loads", () => {
  it("is a plain placeholder until the script arrives, then the loaded view", async () => {
    const answer = deferred<SettingsModule>();
    const { SettingsView } = lazySettingsView(() => answer.promise);
    render(<SettingsView {...PROPS} />);
    await flush();
    expect(screen.getByRole("region", { name: "Settings" })).toBeEmptyDOMElement();
    answer.resolve(MODULE);
    await flush();
    expect(screen.getByText("Loaded for Fjord")).toBeInTheDocument();
  });

  it.each([
    ["an error object", new TypeError("Importing a module script failed."), "Importing a module script failed."],
    ["a plain text", "no such asset", "no such asset"],
  ])("says so when the import rejects with %s, and loads it on Try again", async (_kind, reason, shown) => {
    const importer = scriptedImport(reason, MODULE);
    const { SettingsView } = lazySettingsView(importer);
    render(<SettingsView {...PROPS} />);
    await flush();
    expect(alert()).toHaveTextContent(`Settings could not be loaded: ${shown}`);
    retry();
    await flush();
    expect(alert()).toBeNull();
    expect(screen.getByText("Loaded for Fjord")).toBeInTheDocument();
    expect(importer).toHaveBeenCalledTimes(2);
  });

  it("keeps offering Try again while the import keeps failing, each time requesting the script anew", async () => {
    const importer = scriptedImport(new Error("offline"), new Error("still offline"), MODULE);
    const { SettingsView } = lazySettingsView(importer);
    render(<SettingsView {...PROPS} />);
    await flush();
    retry();
    await flush();
    expect(alert()).toHaveTextContent("Settings could not be loaded: still offline");
    retry();
    await flush();
    expect(screen.getByText("Loaded for Fjord")).toBeInTheDocument();
    expect(importer).toHaveBeenCalledTimes(3);
  });

  it("loads the script again on opening after the early load failed, and never after it succeeded", async () => {
    const importer = scriptedImport(new Error("offline"), MODULE);
    const { SettingsView, load } = lazySettingsView(importer);
    await expect(load()).rejects.toThrow("offline");
    const first = render(<SettingsView {...PROPS} />);
    await flush();
    expect(alert()).toBeNull();
    expect(screen.getByText("Loaded for Fjord")).toBeInTheDocument();
    first.unmount();
    render(<SettingsView {...PROPS} />);
    expect(screen.getByText("Loaded for Fjord")).toBeInTheDocument();
    expect(importer).toHaveBeenCalledTimes(2);
  });
});
