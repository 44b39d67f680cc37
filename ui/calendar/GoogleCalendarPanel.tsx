// The settings view's Google Calendar connection: connected, bring your own
// OAuth client, or sign in with the built-in one.
import { useCallback, useEffect, useRef, useState } from "react";
import { googleClientCredentials, hasBuiltinGoogleClient } from "./googleClient";
import {
  cancelGoogleConnect,
  connectGoogleCalendar,
  disconnectGoogleCalendar,
  failureText,
  pendingGoogleConnect,
} from "./googleConnect";
import { usePlatformText } from "../kit/platformText";
import { MONO_INPUT, SettingsField } from "../kit/settingsParts";
import { SecretField } from "../kit/SecretField";
import type { SettingsMap } from "../store/types";

export interface GoogleCalendarPanelProps {
  settings: SettingsMap;
  onChange: (key: string, value: string) => unknown;
  onRefreshSettings: () => unknown;
}

const NOTE = "text-[12.5px] leading-relaxed text-ink-3";
const PRIMARY =
  "btn-pop btn-glow rounded-full bg-accent px-4 py-1.5 text-[13px] font-medium text-white disabled:pointer-events-none disabled:opacity-40";
const PLAIN = "btn-pop rounded-full border border-line-strong bg-card-2 px-4 py-1.5 text-[13px] font-medium text-ink";
const WAITING = "Waiting for Google\u2026";

/** A button as wide as the longer of its two labels, so it keeps its size when busy. */
function BusyButton({ busy, label, disabled, onClick }: { busy: boolean; label: string; disabled: boolean; onClick: () => void }) {
  return (
    <button type="button" className={`${PRIMARY} grid`} aria-label={busy ? WAITING : label} disabled={disabled} onClick={onClick}>
      <span className={`col-start-1 row-start-1 ${busy ? "invisible" : ""}`} aria-hidden={busy}>
        {label}
      </span>
      <span className={`col-start-1 row-start-1 ${busy ? "" : "invisible"}`} aria-hidden={!busy}>
        {WAITING}
      </span>
    </button>
  );
}

interface ClientFieldProps {
  label: string;
  name: "google_client_id" | "google_client_secret";
  type: "text" | "password";
  placeholder?: string;
  settings: SettingsMap;
  onChange: GoogleCalendarPanelProps["onChange"];
}

/** One field of the user's own OAuth client: the id written on every change, the secret once per edit. */
function ClientField({ label, name, type, placeholder, settings, onChange }: ClientFieldProps) {
  const value = settings[name] ?? "";
  return (
    <SettingsField label={label}>
      {(id) =>
        type === "password" ? (
          <SecretField id={id} placeholder={placeholder} className={MONO_INPUT} value={value} onCommit={(v) => void onChange(name, v)} />
        ) : (
          <input
            id={id}
            type="text"
            autoComplete="off"
            spellCheck={false}
            placeholder={placeholder}
            className={MONO_INPUT}
            value={value}
            onChange={(e) => void onChange(name, e.target.value)}
          />
        )
      }
    </SettingsField>
  );
}

/** Busy and error state of connecting; a connect started earlier is picked up on mount. */
function useConnect(onRefreshSettings: () => unknown) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  // Only the newest attempt shown here may change the state, and only while mounted.
  const attempt = useRef(0);
  const refresh = useRef(onRefreshSettings);
  refresh.current = onRefreshSettings;

  const follow = useCallback((flow: Promise<string>) => {
    const mine = ++attempt.current;
    setBusy(true);
    const current = () => attempt.current === mine;
    flow.then(
      () => {
        if (current()) refresh.current();
      },
      (failure: unknown) => {
        const message = failureText(failure);
        if (current()) setError(message === "cancelled" ? "" : message);
      },
    ).finally(() => {
      if (current()) setBusy(false);
    });
  }, []);

  useEffect(() => {
    const pending = pendingGoogleConnect();
    if (pending) follow(pending);
    return () => {
      attempt.current++;
    };
  }, [follow]);

  const connect = (id: string, secret: string) => {
    setError("");
    follow(connectGoogleCalendar(id, secret));
  };
  const cancel = () => {
    attempt.current++;
    void cancelGoogleConnect();
    setError("");
    setBusy(false);
  };
  return { busy, error, connect, cancel };
}

export function GoogleCalendarPanel({ settings, onChange, onRefreshSettings }: GoogleCalendarPanelProps) {
  const text = usePlatformText();
  const { busy, error, connect, cancel } = useConnect(onRefreshSettings);
  const client = googleClientCredentials(settings);
  const errorLine = error ? <p className="text-[12.5px] text-vermilion">{error}</p> : null;

  if ((settings.google_refresh_token ?? "") !== "") {
    const disconnect = () => void disconnectGoogleCalendar().catch(() => undefined).then(() => onRefreshSettings());
    return (
      <div className="flex items-center gap-3">
        <span aria-hidden className="size-2 shrink-0 rounded-full bg-billable" />
        <span className="text-[13px] font-medium text-ink">Google Calendar</span>
        <span className="min-w-0 truncate text-[12.5px] text-ink-3">{settings.google_account || "connected"}</span>
        <button type="button" className={`${PLAIN} ml-auto`} onClick={disconnect}>
          Disconnect
        </button>
      </div>
    );
  }

  if (!hasBuiltinGoogleClient) {
    return (
      <div className="flex flex-col gap-4">
        <p className={NOTE}>
          One-time setup: in the Google Cloud console (console.cloud.google.com), create an OAuth client of type
          &ldquo;Desktop app&rdquo; with the Calendar API enabled, paste its ID and secret here, then connect.{" "}
          {text("googleOwnClientNote")}
        </p>
        <ClientField label="Google OAuth client ID" name="google_client_id" type="text" placeholder="….apps.googleusercontent.com" settings={settings} onChange={onChange} />
        <ClientField label="Client secret" name="google_client_secret" type="password" settings={settings} onChange={onChange} />
        {errorLine}
        <div className="flex">
          <BusyButton
            busy={busy}
            label="Connect Google Calendar"
            disabled={busy || client.id.trim() === ""}
            onClick={() => connect(client.id, client.secret)}
          />
        </div>
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-4">
      <p className={NOTE}>{text("googleSignInNote")}</p>
      {errorLine}
      <div className="flex items-center gap-2">
        <BusyButton busy={busy} label="Connect calendar" disabled={busy} onClick={() => connect(client.id, client.secret)} />
        {busy && (
          <button type="button" className={PLAIN} onClick={cancel}>
            Cancel
          </button>
        )}
      </div>
    </div>
  );
}
