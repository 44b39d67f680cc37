import { useEffect, useRef, useState, type ChangeEvent, type InputHTMLAttributes } from "react";

/** True when every character of an insertion may enter the field. */
export function insertable(text: string, decimals: boolean): boolean {
  return (decimals ? /^[0-9.]*$/ : /^[0-9]*$/).test(text);
}

/**
 * Keeps anything but digits (and, in a field of decimals, the decimal point) out of a
 * number input, typed, pasted or dropped. The web views differ: one lets letters into
 * a number input and reports its value as "", which reads as an emptied field; the
 * other drops a comma and keeps the keys after it.
 *
 * In a field of decimals a typed comma is the decimal point: it is refused and a "."
 * goes in its place at the caret, through the engine's own editing (so undo and the
 * input event are the ordinary ones); Chromium and WebKitGTK both insert it. Where
 * the engine cannot, the comma is only refused. A comma inside a longer insertion (a
 * paste such as "1,234") may be a thousands separator: it is refused whole, so the
 * text stays as it was. A signed field also takes a minus typed into it while empty
 * (the caret of a number input cannot be read, and a minus after digits would leave
 * the field unreadable).
 * Gives the input's ref and inputMode, and the change guard: a change that left the
 * field unreadable anyway (an insertion that could not be refused) is not taken.
 */
export function useNumberInput(decimals: boolean, signed = false) {
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => {
    const input = ref.current;
    if (!input) return;
    const refuse = (e: InputEvent) => {
      if (!e.inputType.startsWith("insert")) return;
      const text = e.data ?? e.dataTransfer?.getData("text/plain") ?? "";
      if (insertable(text, decimals)) return;
      if (signed && text === "-" && input.value === "" && !input.validity.badInput) return;
      e.preventDefault();
      // execCommand is missing in some test DOMs: the comma is then only refused.
      if (decimals && e.inputType === "insertText" && text === ",") document.execCommand?.("insertText", false, ".");
    };
    input.addEventListener("beforeinput", refuse);
    return () => input.removeEventListener("beforeinput", refuse);
  }, [decimals, signed]);
  const accepts = (e: ChangeEvent<HTMLInputElement>) => !e.target.validity.badInput;
  return { ref, accepts, inputMode: decimals ? ("decimal" as const) : ("numeric" as const) };
}

export interface NumberTextFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "value" | "onChange"> {
  value: string;
  /**
   * The value is a decimal number (a rate, a percentage): the field takes a point, and
   * a comma as the point. Without it the field takes digits only (days, counters),
   * whatever its step.
   */
  decimals?: boolean;
  /** The field also takes a minus, typed into it while empty. */
  signed?: boolean;
  /** The field's text after each change it takes. */
  onChange: (text: string) => void;
}

/** A number input over its raw text, taking digits only (and a point where it holds decimals). */
export function NumberTextField({ onChange, decimals = false, signed = false, ...rest }: NumberTextFieldProps) {
  const { ref, accepts, inputMode } = useNumberInput(decimals, signed);
  return <input {...rest} ref={ref} type="number" inputMode={inputMode} onChange={(e) => accepts(e) && onChange(e.target.value)} />;
}

export interface NumberFieldProps extends Omit<NumberTextFieldProps, "value" | "onChange" | "decimals" | "signed"> {
  value: number;
  /** The number a typed text stands for, by the caller's rule (an empty field included). */
  read: (text: string) => number;
  onChange: (value: number) => void;
}

/**
 * A number input that shows what was typed: an emptied field stays empty and "900"
 * never turns into "0900", while the caller stores the number its rule reads. A value
 * that the typed text does not stand for (a reload, a discard) replaces the text.
 * Any number may be typed, with a point or a minus: the rule says what it stands for
 * (12.6 minutes rounded to 13, a negative rate held at 0).
 */
export function NumberField({ value, read, onChange, ...rest }: NumberFieldProps) {
  const [text, setText] = useState(() => String(value));
  const shown = read(text) === value ? text : String(value);
  return (
    <NumberTextField
      {...rest}
      decimals
      signed
      value={shown}
      onChange={(typed) => {
        setText(typed);
        onChange(read(typed));
      }}
    />
  );
}
