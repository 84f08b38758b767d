import { RefreshCw } from "lucide-react";
import "./controls.css";

/** Red outlined button that puts a whole panel's settings back to their defaults. */
export function ResetButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" className="ctl-reset" onClick={onClick}>
      <RefreshCw size={12} aria-hidden="true" />
      {label}
    </button>
  );
}
