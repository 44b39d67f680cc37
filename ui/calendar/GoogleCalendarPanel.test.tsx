import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../../tests/ui/support/calendar/testBackend";
import type { SettingsMap } from "../store/types";

const { builtin, connect, pending, cancel, disconnect } = vi.hoisted(() => ({
  builtin: { value: false },
  connect: vi.fn(),
  pending: vi.fn(),
  cancel: vi.fn(),
  disconnect: vi.fn(),
}));
vi.mock("./googleClient", async (original) => ({
  ...(await original<typeof import("./googleClient")>()),
  get hasBuiltinGoogleClient() {
    return builtin.value;
  },
}));
vi.mock("./googleConnect", async (original) => ({
  ...(await original<typeof import("./googleConnect")>()),
  connectGoogleCalendar: connect,
  pendingGoogleConnect: pending,
  cancelGoogleConnect: cancel,
  disconnectGoogleCalendar: disconnect,
}));

import { GoogleCalendarPanel } from "./GoogleCalendarPanel";
import { PlatformProvider } from "../kit/platformText";


const onChange = vi.fn();
const onRefreshSettings = vi.fn();
const show = (settings: SettingsMap, platform: string | null = "linux") =>
  render(
    <PlatformProvider platform={platform}>
      <GoogleCalendarPanel settings={settings} onChange={onChange} onRefreshSettings={onRefreshSettings} />
    </PlatformProvider>,
  );
const settle = () => act(async () => {});

beforeEach(() => {
  builtin.value = false;
  [connect, pending, cancel, disconnect, onChange, onRefreshSettings].forEach((f) => f.mockReset());
  pending.mockReturnValue(null);
  cancel.mockResolvedValue(undefined);
  disconnect.mockResolvedValue(undefined);
});
afterEach(cleanup);

describe("connected", () => {
  it.each([
    [{ google_refresh_token: "r", google_account: "me@example.com" }, "me@example.com"],
    [{ google_refresh_token: "r", google_account: "" }, "connected"],
  ])("shows the account and disconnects, then re-reads the settings", async (settings, account) => {
    show(settings);
    expect(screen.getByText("Google Calendar")).toBeInTheDocument();
    expect(screen.getByText(account)).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Disconnect" }));
    expect(disconnect).toHaveBeenCalledTimes(1);
    expect(onRefreshSettings).toHaveBeenCalledTimes(1);
  });
});

describe("with no built-in client", () => {
  it("asks for an own client, writes its fields, and connects only with an id", async () => {
    const { rerender } = show({ google_client_id: "  " });
    expect(screen.getByText(/Read-only access; tokens never leave this computer\./)).toBeInTheDocument();
    const button = screen.getByRole("button", { name: "Connect Google Calendar" });
    expect(button).toBeDisabled();
    await userEvent.type(screen.getByLabelText("Google OAuth client ID"), "x");
    expect(onChange).toHaveBeenLastCalledWith("google_client_id", "  x");
    await userEvent.type(screen.getByLabelText("Client secret"), "s");
    await userEvent.tab();
    expect(onChange).toHaveBeenLastCalledWith("google_client_secret", "s");
    expect(screen.getByLabelText("Client secret")).toHaveAttribute("type", "password");

    const flow = deferred<string>();
    connect.mockReturnValue(flow.promise);
    rerender(
      <PlatformProvider platform="linux">
        <GoogleCalendarPanel settings={{ google_client_id: " id ", google_client_secret: " sec " }} onChange={onChange} onRefreshSettings={onRefreshSettings} />
      </PlatformProvider>,
    );
    await userEvent.click(screen.getByRole("button", { name: "Connect Google Calendar" }));
    expect(connect).toHaveBeenCalledWith("id", "sec");
    expect(screen.getByRole("button", { name: "Waiting for Google…" })).toBeDisabled();
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
    await act(async () => flow.resolve("me@example.com"));
    expect(onRefreshSettings).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("button", { name: "Connect Google Calendar" })).toBeEnabled();
  });

  it.each([
    ["timed out waiting for Google sign-in", "timed out waiting for Google sign-in"],
    [new Error("Token exchange failed"), "Token exchange failed"],
    ["cancelled", null],
  ])("a failure %s shows %s in the error line", async (failure, shown) => {
    connect.mockImplementation(() => Promise.reject(failure));
    show({ google_client_id: "id" });
    await userEvent.click(screen.getByRole("button", { name: "Connect Google Calendar" }));
    await settle();
    if (shown) expect(screen.getByText(shown)).toHaveClass("text-vermilion");
    else expect(document.querySelector(".text-vermilion")).toBeNull();
    expect(screen.getByRole("button", { name: "Connect Google Calendar" })).toBeEnabled();
  });
});

describe("with the built-in client", () => {
  beforeEach(() => {
    builtin.value = true;
  });

  it.each([
    ["linux", "fetched on this computer. It never writes to your calendar, and the tokens stay in the Secret Service."],
    ["macos", "fetched on this Mac. It never writes to your calendar, and the tokens stay in your local database."],
  ])("on %s says where the tokens are", (platform, ending) => {
    show({}, platform);
    expect(screen.getByText(/^Sign in with Google and Pelmor reads your events/)).toHaveTextContent(ending);
  });

  it("cancel ends the waiting at once and the flow's later end shows nothing", async () => {
    const flow = deferred<string>();
    connect.mockReturnValue(flow.promise);
    show({});
    await userEvent.click(screen.getByRole("button", { name: "Connect calendar" }));
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(cancel).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("button", { name: "Connect calendar" })).toBeEnabled();
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
    await act(async () => flow.reject("cancelled"));
    expect(document.querySelector(".text-vermilion")).toBeNull();
    expect(onRefreshSettings).not.toHaveBeenCalled();
  });

  it("picks up a connect started before it was shown, and drops results after it is gone", async () => {
    const earlier = deferred<string>();
    pending.mockReturnValue(earlier.promise);
    const first = show({});
    expect(screen.getByRole("button", { name: "Waiting for Google…" })).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await act(async () => earlier.reject("cancelled"));
    expect(document.querySelector(".text-vermilion")).toBeNull();
    first.unmount();

    const later = deferred<string>();
    pending.mockReturnValue(later.promise);
    show({}).unmount();
    await act(async () => later.resolve("cal"));
    expect(onRefreshSettings).not.toHaveBeenCalled();

    const third = deferred<string>();
    pending.mockReturnValue(third.promise);
    show({});
    await act(async () => third.resolve("cal"));
    expect(onRefreshSettings).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("button", { name: "Connect calendar" })).toBeEnabled();
  });
});
