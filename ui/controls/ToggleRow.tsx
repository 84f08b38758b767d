import { useId, type CSSProperties } from "react";
import { RowText } from "./RowText";
import "./controls.css";

export interface ToggleRowProps {
  label: string;
  description: string;
  /** An optional note under the description. */
  hint?: string;
  /** A problem to report under the description instead, such as why the switch could not change. */
  problem?: string;
  checked: boolean;
  /** Six-digit hex colour of the switch while on. */
  color: string;
  onChange: (value: boolean) => void;
}

/**
 * Label and description with a switch on the right. The switch is a real button
 * (role "switch"), so Tab reaches it and Space/Enter flip it; the label names it
 * for assistive technology but is not itself clickable.
 */
export function ToggleRow({ label, description, hint, problem, checked, color, onChange }: ToggleRowProps) {
  const id = useId();
  const note = problem ?? hint;
  // Inline so the row colour wins over the stylesheet's default cyan for an active switch.
  const activeStyle: CSSProperties | undefined = checked
    ? { background: color, boxShadow: `0 0 10px ${color}66` }
    : undefined;
  return (
    <div className="ctl-row ctl-row-head">
      <RowText
        labelId={`${id}-label`}
        label={label}
        descriptionId={`${id}-desc`}
        description={description}
        hintId={`${id}-hint`}
        hint={note}
        hintIsProblem={problem !== undefined}
      />
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-labelledby={`${id}-label`}
        aria-describedby={note ? `${id}-desc ${id}-hint` : `${id}-desc`}
        className={`ctl-switch toggle-track${checked ? " active" : ""}`}
        style={activeStyle}
        onClick={() => onChange(!checked)}
      >
        <span className="toggle-thumb" aria-hidden="true" />
      </button>
    </div>
  );
}
