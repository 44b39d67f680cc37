import { useEffect, useRef, useState, type ChangeEvent, type FocusEvent, type InputHTMLAttributes, type KeyboardEvent } from "react";
import { asNumberInsertion, isNumberSoFar, steppedText, withInsertion } from "./numberText";

// Insertions whose place is the selection, so the text they leave can be told first.
// A drop lands where the pointer is and a composition is not cancellable: those are
// checked once they are in (see `accepts`).
const CHECKED_FIRST = new Set(["insertText", "insertFromPaste", "insertReplacementText"]);

/**
 * Puts a point in place of the selection through the engine's own editing (so undo and
 * the input event are the ordinary ones); where the engine has no editing commands,
 * by hand, with the input event a typed key would give.
 */
function insertPoint(input: HTMLInputElement, start: number, end: number): void {
  if (document.execCommand?.("insertText", false, ".")) return;
  input.setRangeText(".", start, end, "end");
  input.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertText", data: "." }));
}

/**
 * Keeps a number field's text a number, or the start of one, through every insertion:
 * the whole text that an insertion would leave (typed over a selection, pasted,
 * dropped) is checked, and an insertion that does not fit is refused whole, so the
 * field keeps its text and nothing is taken out of what was typed. Letters never
 * enter; a minus, a point and an exponent do where they can stand, and the caller's
 * rule says what the number is (clamped, rounded or its fallback). A typed comma is
 * the decimal point; a paste holding a comma is refused. Deleting is never refused.
 *
 * Gives the input's ref and inputMode, and the change guard for what could not be
 * refused before it went in (a drop, a composition, an engine without beforeinput):
 * such a change is not taken, and the field shows its text as it was.
 */
export function useNumberInput(decimals: boolean) {
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => {
    const input = ref.current;
    if (!input) return;
    const refuse = (e: InputEvent) => {
      if (!CHECKED_FIRST.has(e.inputType)) return;
      const typed = e.data ?? e.dataTransfer?.getData("text/plain") ?? "";
      const insertion = asNumberInsertion(typed);
      const start = input.selectionStart ?? input.value.length;
      const end = input.selectionEnd ?? start;
      const fits = isNumberSoFar(withInsertion(input.value, start, end, insertion));
      if (fits && insertion === typed) return;
      e.preventDefault();
      if (fits) insertPoint(input, start, end);
    };
    input.addEventListener("beforeinput", refuse);
    return () => input.removeEventListener("beforeinput", refuse);
  }, []);
  const accepts = (e: ChangeEvent<HTMLInputElement>) => {
    const kind = (e.nativeEvent as Partial<InputEvent>).inputType ?? "";
    return kind.startsWith("delete") || kind.startsWith("history") || isNumberSoFar(e.target.value);
  };
  return { ref, accepts, inputMode: decimals ? ("decimal" as const) : ("numeric" as const) };
}

/**
 * The text a field shows over a value kept elsewhere: the typed text while the value
 * is still the one it stood for when typed, the value's own text otherwise (a
 * reload, a discard) and from the moment the edit ends, so a field never goes on
 * showing a text its rule read as something else (12.6 minutes stored as 13).
 */
export function useTypedText(valueText: string) {
  const [typed, setTyped] = useState<{ text: string; standsFor: string } | null>(null);
  return {
    shown: typed !== null && typed.standsFor === valueText ? typed.text : valueText,
    /** The field now shows `text`, which stands for the value `standsFor`. */
    type: (text: string, standsFor: string) => setTyped({ text, standsFor }),
    commit: () => setTyped(null),
  };
}

export interface NumberTextFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "value" | "onChange"> {
  value: string;
  /** The value is a decimal number (a rate, a percentage): the keyboard offered has a point. */
  decimals?: boolean;
  /** The field's text after each change it takes. */
  onChange: (text: string) => void;
}

const bound = (b: number | string | undefined) => (b === undefined || b === "" ? undefined : Number(b));

/**
 * A text input over its raw text that takes only a number, or the start of one. The
 * arrow keys step it as they step a number input: by `step` (1 when it is none or
 * "any"), within `min` and `max`.
 */
export function NumberTextField({ onChange, onKeyDown, decimals = false, ...rest }: NumberTextFieldProps) {
  const { ref, accepts, inputMode } = useNumberInput(decimals);
  const stepBy = (e: KeyboardEvent<HTMLInputElement>) => {
    onKeyDown?.(e);
    if (e.defaultPrevented || (e.key !== "ArrowUp" && e.key !== "ArrowDown")) return;
    e.preventDefault();
    const step = Number(rest.step) || 1;
    onChange(steppedText(rest.value, step, e.key === "ArrowUp" ? 1 : -1, bound(rest.min), bound(rest.max)));
  };
  return (
    <input
      {...rest}
      ref={ref}
      type="text"
      inputMode={inputMode}
      autoComplete="off"
      onKeyDown={stepBy}
      onChange={(e) => accepts(e) && onChange(e.target.value)}
    />
  );
}

export interface NumberFieldProps extends Omit<NumberTextFieldProps, "value" | "onChange" | "decimals"> {
  value: number;
  /** The number a typed text stands for, by the caller's rule (an empty field included). */
  read: (text: string) => number;
  onChange: (value: number) => void;
}

/**
 * A number field that shows what was typed while it is typed: an emptied field stays
 * empty and "900" never turns into "0900", while the caller stores the number its rule
 * reads. When the edit ends the field shows that number (-5 as a rate held at 0).
 */
export function NumberField({ value, read, onChange, onBlur, ...rest }: NumberFieldProps) {
  const text = useTypedText(String(value));
  return (
    <NumberTextField
      {...rest}
      decimals
      value={text.shown}
      onChange={(typed) => {
        const number = read(typed);
        text.type(typed, String(number));
        onChange(number);
      }}
      onBlur={(e: FocusEvent<HTMLInputElement>) => {
        text.commit();
        onBlur?.(e);
      }}
    />
  );
}
