import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import type { Backend } from "../store/backend";
import type { SettingsMap, TrackingStatus } from "../store/types";
import { makeStatus } from "../../tests/ui/support/store/testFixtures";
import { createUpdates, type UpdateState } from "../updates/updateState";
import { SettingsView } from "./SettingsView";
import { updateStatusText } from "./SoftwareUpdateRow";

const status = makeStatus;

function fakeBackend(autostart: { enabled?: Promise<boolean>; set?: (on: boolean) => Promise<void> } = {}) {
  return {
    live: true,
    autostartEnabled: vi.fn(() => autostart.enabled ?? Promise.resolve(false)),
    setAutostart: vi.fn(autostart.set ?? (async () => {})),
  } as unknown as Backend & { setAutostart: ReturnType<typeof vi.fn> };
}

/** The view over settings that its writes change, as the root holds them. */
function Held({ props, onWrite }: { props: Parameters<typeof SettingsView>[0]; onWrite: (key: string, value: string) => Promise<void> }) {
  const [settings, setSettings] = useState(props.settings);
  const onChange = async (key: string, value: string) => {
    setSettings((s) => ({ ...s, [key]: value }));
    await onWrite(key, value);
  };
  return <SettingsView {...props} settings={settings} onChange={onChange} />;
}

function renderView(opts: { settings?: SettingsMap; live?: boolean; status?: TrackingStatus | null; backend?: Backend; held?: boolean } = {}) {
  const onChange = vi.fn(async () => {});
  const onTogglePaused = vi.fn(async () => {});
  const updates = createUpdates({
    live: () => opts.live ?? true,
    check: async () => null,
    relaunch: vi.fn(async () => {}),
    getVersion: async () => "0.1.3",
    kept: async () => ({ enabled: true, last: "none" as const, ready: null }),
  });
  const props = {
    settings: opts.settings ?? {},
    status: opts.status === undefined ? status() : opts.status,
    live: opts.live ?? true,
    onChange,
    onRefreshSettings: vi.fn(async () => {}),
    onTogglePaused,
    onSeedDemo: vi.fn(async () => {}),
    onClearDay: vi.fn(async () => {}),
  };
  const full = { ...props, backend: opts.backend ?? fakeBackend(), updates };
  const view = render(opts.held ? <Held props={full} onWrite={onChange} /> : <SettingsView {...full} />);
  const open = (label: string) => fireEvent.click(within(screen.getByRole("navigation", { name: "Settings sections" })).getByRole("button", { name: label }));
  return { ...view, props, onChange, onTogglePaused, updates, open };
}

describe("SettingsView", () => {
  it("starts on Pelmor AI with every section in the navigation", async () => {
    renderView();
    const nav = screen.getByRole("navigation", { name: "Settings sections" });
    expect(within(nav).getAllByRole("button").map((b) => b.textContent)).toEqual([
      "Pelmor AI", "General", "Tracking", "Privacy", "Calendar", "Invoicing", "Data",
    ]);
    expect(within(nav).getByRole("button", { name: "Pelmor AI" })).toHaveAttribute("aria-current", "page");
    expect(await within(nav).findByText("Pelmor 0.1.3")).toBeInTheDocument();
  });

  it.each([
    ["no key", {}, "Not active yet — drafting falls back to keyword rules."],
    ["a blank gateway key", { gateway_key: "  " }, "Active — custom engine: Claude Opus 5"],
    ["a key with the default engine", { api_key: "sk-ant-1" }, "Active — custom engine: Claude Opus 5"],
    ["a key with Pelmor AI", { api_key: "k", ai_model: "pelmor-ai" }, "Active"],
    ["a key with an unknown engine", { api_key: "k", ai_model: "my-model" }, "Active — custom engine: my-model"],
  ])("reads the AI status with %s", (_name, settings, line) => {
    renderView({ settings });
    expect(screen.getByText(line, { exact: true })).toBeInTheDocument();
  });

  it("Activate opens the advanced panel, which stays open across sections; its fields write their keys", () => {
    const { onChange, open } = renderView();
    fireEvent.click(screen.getByRole("button", { name: "Activate" }));
    fireEvent.click(screen.getByRole("button", { name: "Activate" }));
    expect(screen.getByRole("button", { name: "Advanced — use your own key" })).toHaveAttribute("aria-expanded", "true");
    open("Data");
    open("Pelmor AI");
    for (const [label, text] of [["Vercel AI Gateway key", "vck_1"], ["Claude API key", "sk-ant-2"]] as const) {
      fireEvent.change(screen.getByLabelText(label), { target: { value: text } });
      fireEvent.blur(screen.getByLabelText(label));
    }
    expect(onChange.mock.calls).toEqual([["gateway_key", "vck_1"], ["api_key", "sk-ant-2"]]);
  });

  it("General in the shell: reminder time only while the reminder is on, switches write 1 and 0", () => {
    const off = renderView({ settings: { reminder_time: "17:05" } });
    off.open("General");
    expect(screen.queryByLabelText("Reminder time")).toBeNull();
    fireEvent.click(screen.getByRole("switch", { name: "Daily reminder" }));
    expect(off.onChange).toHaveBeenCalledWith("reminder_enabled", "1");
    off.unmount();
    const on = renderView({ settings: { reminder_enabled: "1", reminder_time: "17:05" } });
    on.open("General");
    fireEvent.change(screen.getByLabelText("Reminder time"), { target: { value: "" } });
    fireEvent.click(screen.getByRole("switch", { name: "Daily reminder" }));
    expect(on.onChange.mock.calls).toEqual([["reminder_time", ""], ["reminder_enabled", "0"]]);
    fireEvent.click(screen.getByRole("switch", { name: "Capture activity" }));
    expect(on.onTogglePaused).toHaveBeenCalledOnce();
  });

  it("General in the browser preview shows only the notice and the rounding field", () => {
    const { open } = renderView({ live: false });
    open("General");
    expect(screen.getByText("Tracking runs in the desktop app; this browser preview uses sample data.")).toBeInTheDocument();
    expect(screen.queryAllByRole("switch")).toEqual([]);
    expect(screen.getByRole("button", { name: "Round entries to" })).toHaveTextContent("6 min (0.1h)");
  });

  it("launch at login: off and disabled until read, back when the change fails", async () => {
    let answer!: (on: boolean) => void;
    const backend = fakeBackend({ enabled: new Promise((r) => (answer = r)), set: () => Promise.reject("cannot write") });
    const { open } = renderView({ backend });
    open("General");
    const toggle = screen.getByRole("switch", { name: "Start Pelmor at login" });
    expect(toggle).toBeDisabled();
    expect(toggle).toHaveAttribute("aria-checked", "false");
    await act(async () => answer(true));
    expect(toggle).toBeEnabled();
    expect(toggle).toHaveAttribute("aria-checked", "true");
    await act(async () => fireEvent.click(toggle));
    expect(backend.setAutostart).toHaveBeenCalledWith(false);
    expect(toggle).toHaveAttribute("aria-checked", "true");
  });

  it("launch at login: a failed query reads off", async () => {
    const { open } = renderView({ backend: fakeBackend({ enabled: Promise.reject("no folder") }) });
    open("General");
    const toggle = screen.getByRole("switch", { name: "Start Pelmor at login" });
    await vi.waitFor(() => expect(toggle).toBeEnabled());
    expect(toggle).toHaveAttribute("aria-checked", "false");
  });

  it.each<[UpdateState, string | null]>([
    [{ phase: "idle" }, null],
    [{ phase: "checking" }, "Checking…"],
    [{ phase: "downloading", version: "0.2.0" }, "Downloading 0.2.0…"],
    [{ phase: "downloading", version: "0.2.0", progress: 0.426 }, "Downloading 0.2.0… 43%"],
    [{ phase: "upToDate" }, "You're up to date."],
    [{ phase: "error", error: "HTTP 500" }, "Couldn't check for updates."],
    [{ phase: "ready", version: "0.2.0" }, null],
    [{ phase: "off" }, "Updates are off in this build."],
  ])("update row status for %o", (state, text) => {
    expect(updateStatusText(state)).toBe(text);
  });

  it("the update button checks, is disabled while running, and restarts once ready", () => {
    const { open, updates } = renderView();
    open("General");
    const button = () => screen.getByRole("button", { name: /Check for updates|Restart to update/ });
    act(() => updates.setUpdateState({ phase: "downloading", version: "0.2.0" }));
    expect(button()).toBeDisabled();
    act(() => updates.setUpdateState({ phase: "ready", version: "0.2.0" }));
    expect(button()).toHaveTextContent("Restart to update");
    fireEvent.click(button());
  });

  it("a build without updates says so and offers no check", () => {
    const { open, updates } = renderView();
    open("General");
    expect(screen.getByRole("button", { name: "Check for updates" })).toBeInTheDocument();
    act(() => updates.setUpdateState({ phase: "off" }));
    expect(screen.getByText("Updates are off in this build.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /Check for updates|Restart to update/ })).toBeNull();
    expect(screen.queryByText(/updates download in the background/)).toBeNull();
  });

  it("marks Tracking only on a Mac without window titles", () => {
    const dot = "Window titles unavailable — see Tracking";
    const linux = renderView({ status: status({ titles_ok: false }) });
    expect(screen.queryByTitle(dot)).toBeNull();
    linux.unmount();
    renderView({ status: status({ titles_ok: false, platform: "macos" }) });
    expect(screen.getByTitle(dot)).toBeInTheDocument();
  });

  it("every invoicing field is named by its label and writes the raw text", () => {
    const { open, onChange } = renderView();
    open("Invoicing");
    const fields: Array<[string, string, string]> = [
      ["Business name", "biz_name", "Acme AS"],
      ["Org. number", "biz_orgnr", "912 345 678"],
      ["Address", "biz_address", "Gate 1\n0150 Oslo"],
      ["Email", "biz_email", "a@b.no"],
      ["Bank account", "biz_bank_account", "1234.56.78901"],
      ["Default rate", "biz_default_rate", "950"],
      ["VAT %", "biz_vat_rate", "12"],
      ["Due days", "biz_payment_days", "30"],
      ["Next invoice number", "invoice_next_number", "2001"],
    ];
    for (const [label, , text] of fields) fireEvent.change(screen.getByLabelText(label), { target: { value: text } });
    expect(onChange.mock.calls).toEqual(fields.map(([, key, text]) => [key, text]));
    expect(screen.getByLabelText("Currency")).toHaveTextContent("NOK");
    expect(screen.getByLabelText("Invoice language")).toHaveTextContent("Norsk");
  });

  // [field, key, edit over the whole text, what, shown while typing, last text stored (null: none), shown once the edit ends]
  it.each<[string, string, "type" | "paste", string, string, string | null, string]>([
    ["Due days", "biz_payment_days", "type", "2.5", "2.5", "3", "3"],
    ["Due days", "biz_payment_days", "type", "2,5", "2.5", "3", "3"],
    ["Due days", "biz_payment_days", "type", "-5", "-5", "0", "0"],
    ["Due days", "biz_payment_days", "type", "abc", "14", null, "14"],
    ["Due days", "biz_payment_days", "paste", "1,234", "14", null, "14"],
    ["Due days", "biz_payment_days", "paste", "2.5", "2.5", "3", "3"],
    ["Default rate", "biz_default_rate", "type", "1e3", "1e3", "1000", "1000"],
    ["Default rate", "biz_default_rate", "type", "-5", "-5", "0", "0"],
    ["Default rate", "biz_default_rate", "type", "1,5", "1.5", "1.5", "1.5"],
    ["Default rate", "biz_default_rate", "paste", "1 200", "1200", null, "1200"],
    ["VAT %", "biz_vat_rate", "type", "12.5", "12.5", "12.5", "12.5"],
    ["VAT %", "biz_vat_rate", "type", "150", "150", "100", "100"],
    ["Next invoice number", "invoice_next_number", "type", "2001.4", "2001.4", "2001", "2001"],
    ["Next invoice number", "invoice_next_number", "type", "-", "-", null, "1001"],
  ])("the number field %s (%s), given %s %j, shows it and stores its rule's reading", async (label, key, how, what, shown, stored, committed) => {
    const { open, onChange } = renderView({ held: true });
    open("Invoicing");
    const user = userEvent.setup();
    const field = screen.getByLabelText(label) as HTMLInputElement;
    const all = { initialSelectionStart: 0, initialSelectionEnd: field.value.length };
    if (how === "type") await user.type(field, what, all);
    else {
      await user.click(field);
      field.select();
      await user.paste(what);
    }
    expect(field).toHaveDisplayValue(shown);
    if (stored === null) expect(onChange).not.toHaveBeenCalled();
    else expect(onChange).toHaveBeenLastCalledWith(key, stored);
    fireEvent.blur(field);
    expect(field).toHaveDisplayValue(committed);
  });

  it.each([
    ["Privacy", "Personal time", "personal_keywords"],
    ["Privacy", "Never capture these apps", "excluded_apps"],
  ])("%s: %s writes %s", (section, label, key) => {
    const { open, onChange } = renderView();
    open(section);
    fireEvent.change(screen.getByLabelText(label), { target: { value: "x, y" } });
    expect(onChange).toHaveBeenCalledExactlyOnceWith(key, "x, y");
  });

  it("shows the stored defaults where keys are absent", () => {
    const { open } = renderView();
    open("Privacy");
    expect(screen.getByLabelText("Never capture these apps")).toHaveValue("1Password, Bitwarden, KeePassXC");
    open("Tracking");
    expect(screen.getByRole("button", { name: "Consider me away after" })).toHaveTextContent("5 minutes");
    open("Data");
    expect(screen.getByText(/on this computer/)).toBeInTheDocument();
  });

  it.each([
    ["an empty address", "", null],
    ["a Google secret address", " https://calendar.google.com/calendar/ical/x/basic.ics ", null],
    ["a host off the list", "https://cal.fastmail.com/u/feed.ics", "Not used: cal.fastmail.com is not among the calendar services Pelmor may reach (Google Calendar, Outlook and iCloud)."],
    ["plain http", "http://calendar.google.com/x.ics", "Not used: only https:// and webcal:// feed addresses are read."],
  ])("the feed field with %s says why it is not used, under the field", (_case, address, why) => {
    const { open } = renderView({ settings: { calendar_ics_url: address } });
    open("Calendar");
    const field = screen.getByLabelText("Or: calendar feed (secret iCal URL)");
    expect(field).toHaveAccessibleDescription(why ?? "");
    expect(screen.queryByText(/^Not used:/)?.textContent ?? null).toBe(why);
  });

  it("the calendar section in the browser preview shows its notice", () => {
    const { open } = renderView({ live: false });
    open("Calendar");
    expect(screen.getByText("Google Calendar connects in the desktop app; this browser preview uses sample data.")).toBeInTheDocument();
  });
});
