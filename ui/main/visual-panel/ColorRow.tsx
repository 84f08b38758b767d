import { useId } from "react";
import { RowText } from "../../controls/RowText";
import { pickerValue } from "./colorOverrides";

interface ColorRowProps {
  label: string;
  description: string;
  /** The stored colour text, shown exactly as stored (missing entries show empty). */
  value: string | undefined;
  onChange: (text: string) => void;
}

/**
 * A colour override: a native picker and a text field showing the same value.
 * Every keystroke is written as typed, so a half-typed colour is stored too; the
 * key drawings fall back to their default colour until the text is valid again.
 */
export function ColorRow({ label, description, value, onChange }: ColorRowProps) {
  const id = useId();
  const text = value ?? "";
  return (
    <div className="ctl-row">
      <div className="ctl-row-head">
        <RowText labelId={`${id}-label`} label={label} descriptionId={`${id}-desc`} description={description} />
        <span className="color-row-value" aria-hidden="true">
          {text.toUpperCase()}
        </span>
      </div>
      <div className="color-row-inputs">
        <input
          type="color"
          className="color-row-picker"
          value={pickerValue(text)}
          aria-label={`${label} picker`}
          aria-describedby={`${id}-desc`}
          onChange={(event) => onChange(event.currentTarget.value)}
        />
        <input
          type="text"
          className="ctl-field color-row-text"
          value={text}
          placeholder="#00f5ff"
          spellCheck={false}
          autoComplete="off"
          aria-labelledby={`${id}-label`}
          aria-describedby={`${id}-desc`}
          onChange={(event) => onChange(event.currentTarget.value)}
        />
      </div>
    </div>
  );
}
