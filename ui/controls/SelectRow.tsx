import { useId } from "react";
import { RowText } from "./RowText";
import "./controls.css";

export interface SelectOption {
  value: string;
  label?: string;
}

export interface SelectRowProps {
  label: string;
  description: string;
  /** Optional line under the description, e.g. what the chosen value means. */
  hint?: string;
  /** The hint reports a problem (alert colour, announced). */
  hintIsProblem?: boolean;
  /** Shown but not usable (the hint says why). */
  disabled?: boolean;
  value: string;
  options: readonly SelectOption[];
  onChange: (value: string) => void;
}

/** Label and description over a full-width drop-down list. */
export function SelectRow({ label, description, hint, hintIsProblem, disabled, value, options, onChange }: SelectRowProps) {
  const id = useId();
  const describedBy = hint ? `${id}-desc ${id}-hint` : `${id}-desc`;
  return (
    <div className="ctl-row">
      <RowText
        labelId={`${id}-label`}
        label={label}
        descriptionId={`${id}-desc`}
        description={description}
        hintId={`${id}-hint`}
        hint={hint}
        hintIsProblem={hintIsProblem}
      />
      <select
        className="ctl-field ctl-select"
        value={value}
        disabled={disabled}
        aria-labelledby={`${id}-label`}
        aria-describedby={describedBy}
        onChange={(event) => onChange(event.currentTarget.value)}
      >
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label ?? option.value}
          </option>
        ))}
      </select>
    </div>
  );
}
