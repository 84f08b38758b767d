import { useId, type CSSProperties } from "react";
import { RowText } from "./RowText";
import { readableOnPanel } from "./readableText";
import "./controls.css";

export interface SliderRowProps {
  label: string;
  description: string;
  value: number;
  min: number;
  max: number;
  step: number;
  /** Six-digit hex colour of the value text and the range accent. */
  color: string;
  /** Text shown for the current value, also read out by assistive technology. */
  format: (value: number) => string;
  onChange: (value: number) => void;
}

/** Label, description and formatted value over a full-width range with its two ends. */
export function SliderRow({ label, description, value, min, max, step, color, format, onChange }: SliderRowProps) {
  const id = useId();
  const style = { "--row-color": color, "--row-text-color": readableOnPanel(color) } as CSSProperties;
  const shown = format(value);
  return (
    <div className="ctl-row" style={style}>
      <div className="ctl-row-head">
        <RowText labelId={`${id}-label`} label={label} descriptionId={`${id}-desc`} description={description} />
        <span className="ctl-value" aria-hidden="true">
          {shown}
        </span>
      </div>
      <input
        type="range"
        className="ctl-range"
        min={min}
        max={max}
        step={step}
        value={value}
        aria-labelledby={`${id}-label`}
        aria-describedby={`${id}-desc`}
        aria-valuetext={shown}
        onChange={(event) => onChange(Number(event.currentTarget.value))}
      />
      <div className="ctl-range-ends" aria-hidden="true">
        <span>{min}</span>
        <span>{max}</span>
      </div>
    </div>
  );
}
