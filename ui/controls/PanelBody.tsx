import type { ReactNode } from "react";
import "./controls.css";

/** Scrolling body of a settings-style panel: one centred column of sections. */
export function PanelBody({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="ctl-panel-body" role="region" aria-label={label}>
      <div className="ctl-panel-column">{children}</div>
    </div>
  );
}
