import "./controls.css";

interface RowTextProps {
  labelId: string;
  label: string;
  descriptionId: string;
  description: string;
  hintId?: string;
  hint?: string;
  /** The hint reports a problem: shown in the alert colour (the control it describes reads it out). */
  hintIsProblem?: boolean;
}

/** Label over description (and an optional hint line) on the left of a row. */
export function RowText({ labelId, label, descriptionId, description, hintId, hint, hintIsProblem }: RowTextProps) {
  return (
    <div className="ctl-row-text">
      <span className="ctl-label" id={labelId}>
        {label}
      </span>
      <span className="ctl-description" id={descriptionId}>
        {description}
      </span>
      {hint ? (
        <span
          className={hintIsProblem ? "ctl-hint ctl-problem" : "ctl-hint"}
          id={hintId}
        >
          {hint}
        </span>
      ) : null}
    </div>
  );
}
