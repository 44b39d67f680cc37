import { NumberTextField, useTypedText } from "../kit/NumberField";
import { storedSettingText, type NumberSettingRule } from "./numberSetting";

export interface NumberSettingFieldProps extends NumberSettingRule {
  id: string;
  className: string;
  /** The stored text. */
  value: string;
  decimals?: boolean;
  /** The arrow keys' step. */
  step?: number;
  onChange: (text: string) => void;
}

/**
 * A number setting: shows what is typed while it is typed and stores the number its
 * rule reads (a text that is no number yet stores nothing); once the edit ends the
 * field shows the stored text.
 */
export function NumberSettingField({ id, className, value, decimals, step, min, max, whole, onChange }: NumberSettingFieldProps) {
  const text = useTypedText(value);
  return (
    <NumberTextField
      id={id}
      className={className}
      decimals={decimals}
      min={min}
      max={max}
      step={step}
      value={text.shown}
      onChange={(typed) => {
        const stored = storedSettingText(typed, { min, max, whole }) ?? value;
        text.type(typed, stored);
        if (stored !== value) onChange(stored);
      }}
      onBlur={text.commit}
    />
  );
}
