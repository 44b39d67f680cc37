import { useEffect, useRef, useState, type ChangeEvent, type InputHTMLAttributes } from "react";

/**
 * Whether a number input with this step takes a decimal point: only a fractional
 * step or "any" does; whole steps (and the default step of 1) take digits only.
 */
export function takesDecimals(step: InputHTMLAttributes<HTMLInputElement>["step"]): boolean {
  if (step === "any") return true;
  return step !== undefined && !Number.isInteger(Number(step));
}

/** True when every character of an insertion may enter the field. */
export function insertable(text: string, decimals: boolean): boolean {
  return (decimals ? /^[0-9.]*$/ : /^[0-9]*$/).test(text);
}

/**
 * Keeps anything but digits (and the decimal point where the step allows one) out of
 * a number input, typed, pasted or dropped. The web views differ: one lets letters
 * into a number input and reports its value as "", which reads as an emptied field.
 * Gives the input's ref and inputMode, and the change guard: a change that left the
 * field unreadable anyway (an insertion that could not be refused) is not taken.
 */
export function useNumberInput(step: InputHTMLAttributes<HTMLInputElement>["step"]) {
  const ref = useRef<HTMLInputElement>(null);
  const decimals = takesDecimals(step);
  useEffect(() => {
    const input = ref.current;
    if (!input) return;
    const refuse = (e: InputEvent) => {
      if (!e.inputType.startsWith("insert")) return;
      const text = e.data ?? e.dataTransfer?.getData("text/plain") ?? "";
      if (!insertable(text, decimals)) e.preventDefault();
    };
    input.addEventListener("beforeinput", refuse);
    return () => input.removeEventListener("beforeinput", refuse);
  }, [decimals]);
  const accepts = (e: ChangeEvent<HTMLInputElement>) => !e.target.validity.badInput;
  return { ref, accepts, inputMode: decimals ? ("decimal" as const) : ("numeric" as const) };
}

export interface NumberTextFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "value" | "onChange"> {
  value: string;
  /** The field's text after each change it takes. */
  onChange: (text: string) => void;
}

/** A number input over its raw text, taking digits only (and a point on a fractional step). */
export function NumberTextField({ onChange, ...rest }: NumberTextFieldProps) {
  const { ref, accepts, inputMode } = useNumberInput(rest.step);
  return <input {...rest} ref={ref} type="number" inputMode={inputMode} onChange={(e) => accepts(e) && onChange(e.target.value)} />;
}

export interface NumberFieldProps extends Omit<NumberTextFieldProps, "value" | "onChange"> {
  value: number;
  /** The number a typed text stands for, by the caller's rule (an empty field included). */
  read: (text: string) => number;
  onChange: (value: number) => void;
}

/**
 * A number input that shows what was typed: an emptied field stays empty and "900"
 * never turns into "0900", while the caller stores the number its rule reads. A value
 * that the typed text does not stand for (a reload, a discard) replaces the text.
 */
export function NumberField({ value, read, onChange, ...rest }: NumberFieldProps) {
  const [text, setText] = useState(() => String(value));
  const shown = read(text) === value ? text : String(value);
  return (
    <NumberTextField
      {...rest}
      value={shown}
      onChange={(typed) => {
        setText(typed);
        onChange(read(typed));
      }}
    />
  );
}
