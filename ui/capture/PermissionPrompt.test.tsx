import { act, fireEvent, render as renderPlain, screen } from "@testing-library/react";
import type { ReactElement, ReactNode } from "react";
import { ScreenPermissionPrompt } from "./PermissionPrompt";
import { PlatformContext, type Platform } from "../kit/platformText";
import { SCREEN_RECORDING_SETTINGS_URL } from "./permissionFix";
import { backend } from "../kit/ipcBackend";
import { openUrl } from "../api/opener";
import { deferred } from "../../tests/ui/support/store/testFixtures";

vi.mock("../kit/ipcBackend", () => ({ backend: { requestScreenPermission: vi.fn() } }));
vi.mock("../api/opener", () => ({ openUrl: vi.fn() }));
const request = vi.mocked(backend.requestScreenPermission);
const opener = vi.mocked(openUrl);

const on = (platform: Platform) =>
  function Wrapper({ children }: { children: ReactNode }) {
    return <PlatformContext.Provider value={platform}>{children}</PlatformContext.Provider>;
  };
/** The Mac's prompt, where the button can fix the permission. */
const render = (ui: ReactElement) => renderPlain(ui, { wrapper: on("macos") });

beforeEach(() => {
  request.mockReset();
  opener.mockReset();
  opener.mockResolvedValue(undefined);
});

describe.each([
  ["banner", false],
  ["inline notice", true],
])("ScreenPermissionPrompt as %s", (_form, inline) => {
  it("is busy while the request runs, then opens the settings only on a refusal", async () => {
    const answer = deferred<boolean>();
    request.mockReturnValue(answer.promise);
    render(<ScreenPermissionPrompt inline={inline} />);
    fireEvent.click(screen.getByRole("button", { name: "Fix this" }));
    const busy = screen.getByRole("button", { name: "Opening\u2026" });
    expect(busy).toBeDisabled();
    await act(async () => answer.resolve(false));
    expect(opener).toHaveBeenCalledExactlyOnceWith(SCREEN_RECORDING_SETTINGS_URL);
    expect(screen.getByRole("button", { name: "Fix this" })).toBeEnabled();
  });

  it("opens nothing when the permission is granted", async () => {
    request.mockResolvedValue(true);
    render(<ScreenPermissionPrompt inline={inline} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Fix this" })));
    expect(opener).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Fix this" })).toBeEnabled();
  });

  it.each([
    ["the request fails", () => request.mockRejectedValue("no display")],
    ["the opener fails", () => (request.mockResolvedValue(false), opener.mockRejectedValue("not allowed"))],
  ])("is usable again when %s, showing nothing", async (_name, arrange) => {
    arrange();
    render(<ScreenPermissionPrompt inline={inline} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Fix this" })));
    expect(screen.getByRole("button", { name: "Fix this" })).toBeEnabled();
    expect(screen.queryByText(/no display|not allowed/)).toBeNull();
  });
});

describe("ScreenPermissionPrompt forms", () => {
  it("closes the banner for as long as it stays, and shows it again when drawn anew", () => {
    const { rerender } = render(<ScreenPermissionPrompt />);
    expect(screen.getByText("Only app names are being captured.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Dismiss for now" }));
    expect(screen.queryByText("Only app names are being captured.")).toBeNull();
    rerender(<></>);
    rerender(<ScreenPermissionPrompt />);
    expect(screen.getByText("Only app names are being captured.")).toBeInTheDocument();
  });

  it("asks for a restart in the inline notice and cannot be dismissed there", () => {
    render(<ScreenPermissionPrompt inline />);
    expect(screen.getByText("Window titles unavailable.")).toBeInTheDocument();
    expect(screen.getByText("Restart Pelmor afterwards.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Dismiss for now" })).toBeNull();
  });
});

describe("ScreenPermissionPrompt without a Mac", () => {
  it.each<[string, boolean, string, string]>([
    ["banner", false, "Only app names are being captured.", " No X display can be read, so window titles are not available."],
    [
      "inline notice",
      true,
      "Window titles unavailable.",
      " No X display can be read (for example in a Wayland session without XWayland); Pelmor reads window titles from X11, never pixels. Until a display can be read, only app names are captured.",
    ],
  ])("says no X display can be read in the %s and offers no fix", (_form, inline, bold, detail) => {
    renderPlain(<ScreenPermissionPrompt inline={inline} />, { wrapper: on("linux") });
    const strong = screen.getByText(bold);
    expect(strong.parentElement!.textContent).toBe(bold + detail);
    expect(screen.queryByRole("button", { name: "Fix this" })).toBeNull();
    expect(document.body.textContent).not.toMatch(/macOS|Screen Recording|Restart Pelmor afterwards/);
    expect(request).not.toHaveBeenCalled();
  });

  it("can still be dismissed as a banner", () => {
    renderPlain(<ScreenPermissionPrompt />, { wrapper: on("linux") });
    fireEvent.click(screen.getByRole("button", { name: "Dismiss for now" }));
    expect(screen.queryByText("Only app names are being captured.")).toBeNull();
  });
});
