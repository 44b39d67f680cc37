import { useState, type InputHTMLAttributes } from "react";

export interface NumberFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "value" | "onChange"> {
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
    <input
      {...rest}
      type="number"
      value={shown}
      onChange={(e) => {
        setText(e.target.value);
        onChange(read(e.target.value));
      }}
    />
  );
}
