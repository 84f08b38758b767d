import type { ReactNode } from "react";
import "./controls.css";

/** Bordered box holding the rows of one group. */
export function GroupBox({ children, labelledBy }: { children: ReactNode; labelledBy?: string }) {
  return (
    <div className="ctl-group" role="group" aria-labelledby={labelledBy}>
      {children}
    </div>
  );
}
