import { useId, type CSSProperties } from "react";
import { RowText } from "./RowText";
import "./controls.css";

interface ToggleRowProps {
  label: string;
  description: string;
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
export function ToggleRow({ label, description, checked, color, onChange }: ToggleRowProps) {
  const id = useId();
  const style = { "--row-color": color } as CSSProperties;
  return (
    <div className="ctl-row ctl-row-head" style={style}>
      <RowText labelId={`${id}-label`} label={label} descriptionId={`${id}-desc`} description={description} />
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-labelledby={`${id}-label`}
        aria-describedby={`${id}-desc`}
        className={`ctl-switch toggle-track${checked ? " active" : ""}`}
        onClick={() => onChange(!checked)}
      >
        <span className="ctl-switch-thumb toggle-thumb" aria-hidden="true" />
      </button>
    </div>
  );
}
