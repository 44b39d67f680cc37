// A password field for a secret setting. Each stored secret is a credential-store
// write (on Linux it may raise a keyring prompt), so the field stores once per edit:
// when it is left, on Enter, or after a pause in typing; never per keystroke.
import { useCallback, useEffect, useRef, useState, type InputHTMLAttributes } from "react";

export const SECRET_PAUSE_MS = 800;

export interface SecretFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "value" | "onChange"> {
  /** The setting's value as the root holds it. */
  value: string;
  /** Called once per edit with the text to store, only when it differs from value. */
  onCommit: (value: string) => void;
}

/** While an edit is open the field shows the typed text; a commit hands it to the root and closes it. */
export function SecretField({ value, onCommit, onBlur, onKeyDown, ...rest }: SecretFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const edit = useRef<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const latest = useRef({ value, onCommit });
  latest.current = { value, onCommit };

  const commit = useCallback(() => {
    clearTimeout(timer.current);
    timer.current = undefined;
    const text = edit.current;
    edit.current = null;
    setDraft(null);
    if (text !== null && text !== latest.current.value) latest.current.onCommit(text);
  }, []);
  // An edit still open when the field goes (another section chosen) is stored, not lost.
  useEffect(() => commit, [commit]);

  return (
    <input
      {...rest}
      type="password"
      autoComplete="off"
      spellCheck={false}
      value={draft ?? value}
      onChange={(e) => {
        edit.current = e.target.value;
        setDraft(e.target.value);
        clearTimeout(timer.current);
        timer.current = setTimeout(commit, SECRET_PAUSE_MS);
      }}
      onBlur={(e) => {
        commit();
        onBlur?.(e);
      }}
      onKeyDown={(e) => {
        if (e.key === "Enter") commit();
        onKeyDown?.(e);
      }}
    />
  );
}
