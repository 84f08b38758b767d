import "./controls.css";

/** Hairline between two rows of a group. */
export function Divider() {
  return <div className="ctl-divider" role="separator" />;
}
