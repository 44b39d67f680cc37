import { act, render, screen } from "@testing-library/react";
import { AppIcon } from "./AppIcon";
import { useAppIcon } from "./useAppIcon";
import { backend } from "../kit/ipcBackend";
import { deferred } from "../../tests/ui/support/store/testFixtures";

vi.mock("../kit/ipcBackend", () => ({ backend: { appIcon: vi.fn() } }));
const appIcon = vi.mocked(backend.appIcon);

/** A promise resolved from the test. */
const flush = () => act(async () => {});

beforeEach(() => {
  appIcon.mockReset();
});

describe("AppIcon", () => {
  it("shows the core's image, asking once for all users of a name", async () => {
    appIcon.mockResolvedValue("iVBORw0KGgo=");
    const { container } = render(
      <>
        <AppIcon app="Finder" />
        <AppIcon app="Finder" size={15} />
      </>,
    );
    await flush();
    const images = container.querySelectorAll("img");
    expect([...images].map((i) => i.getAttribute("src"))).toEqual([
      "data:image/png;base64,iVBORw0KGgo=",
      "data:image/png;base64,iVBORw0KGgo=",
    ]);
    expect(images[1]).toHaveAttribute("alt", "");
    expect(appIcon).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["a failed request", () => appIcon.mockRejectedValue("no such app")],
    ["no icon", () => appIcon.mockResolvedValue(null)],
    ["an empty text", () => appIcon.mockResolvedValue("")],
  ])("falls back to the letter tile on %s, and never asks again", async (_name, arrange) => {
    arrange();
    const app = `Away ${_name}`;
    const first = render(<AppIcon app={app} />);
    await flush();
    expect(screen.getByTestId("app-letter-tile")).toHaveTextContent("A");
    first.unmount();
    render(<AppIcon app={app} />);
    await flush();
    expect(appIcon).toHaveBeenCalledTimes(1);
  });

  it.each([
    [undefined, "24px", "6px", "13"],
    [30, "30px", "8px", "17"], // round(7.5) = 8, round(16.5) = 17
  ])("draws the calendar glyph for meetings without asking (size %s)", (size, tile, radius, glyph) => {
    render(<AppIcon app="MEETING" size={size} />);
    const meeting = screen.getByTestId("app-meeting-tile");
    expect(meeting).toHaveStyle({ width: tile, height: tile, borderRadius: radius });
    expect(meeting.querySelector("svg")).toHaveAttribute("width", glyph);
    expect(appIcon).not.toHaveBeenCalled();
  });

  it("shows a ? tile without an app and asks nothing", () => {
    render(<AppIcon />);
    const tile = screen.getByTestId("app-letter-tile");
    expect(tile).toHaveTextContent("?");
    expect(tile).toHaveStyle({ background: "#8b96ff", width: "24px", borderRadius: "6px" });
    expect(appIcon).not.toHaveBeenCalled();
  });

  it("never shows one name's icon under another, not even for one render", async () => {
    appIcon.mockImplementation((name) => Promise.resolve(name === "Preview" ? "RklO" : null));
    const seen: string[] = [];
    function Probe({ app }: { app: string }) {
      const url = useAppIcon(app);
      seen.push(`${app}:${url ?? "none"}`);
      return null;
    }
    const { rerender } = render(<Probe app="Preview" />);
    await flush();
    rerender(<Probe app="Notes" />);
    await flush();
    expect(seen).toContain("Preview:data:image/png;base64,RklO");
    expect(seen.filter((s) => s.startsWith("Notes:"))).not.toContain("Notes:data:image/png;base64,RklO");
    expect(seen.at(-1)).toBe("Notes:none");
  });

  it("ignores an answer that arrives after the name changed", async () => {
    const slow = deferred<string | null>();
    appIcon.mockImplementation((name) => (name === "Slow" ? slow.promise : Promise.resolve(null)));
    const { rerender, container } = render(<AppIcon app="Slow" />);
    rerender(<AppIcon app="Other" />);
    await flush();
    slow.resolve("QUJD");
    await flush();
    expect(container.querySelector("img")).toBeNull();
    expect(screen.getByTestId("app-letter-tile")).toHaveTextContent("O");
  });
});
