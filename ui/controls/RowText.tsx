import "./controls.css";

interface RowTextProps {
  labelId: string;
  label: string;
  descriptionId: string;
  description: string;
  hintId?: string;
  hint?: string;
}

/** Label over description (and an optional hint line) on the left of a row. */
export function RowText({ labelId, label, descriptionId, description, hintId, hint }: RowTextProps) {
  return (
    <div className="ctl-row-text">
      <span className="ctl-label" id={labelId}>
        {label}
      </span>
      <span className="ctl-description" id={descriptionId}>
        {description}
      </span>
      {hint ? (
        <span className="ctl-hint" id={hintId}>
          {hint}
        </span>
      ) : null}
    </div>
  );
}
