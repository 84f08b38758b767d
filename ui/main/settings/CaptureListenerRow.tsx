import { useId } from "react";
import type { HookState } from "../../shell/bridgeTypes";
import { describeCaptureListener } from "../captureListener";
import { RowText } from "../../controls/RowText";
import "./captureListener.css";

/** Which listener hears the desktop, and on Wayland what it misses and how to mend it. */
export function CaptureListenerRow({ state }: { state: HookState }) {
  const id = useId();
  const text = describeCaptureListener(state);
  return (
    <div className="ctl-row capture-listener" role="group" aria-labelledby={`${id}-label`}>
      <div className="ctl-row-head">
        <RowText labelId={`${id}-label`} label="Listener" descriptionId={`${id}-desc`} description={text.description} />
        <span className="ctl-value capture-listener-name">{text.name}</span>
      </div>
      {text.fix ? <p className="capture-listener-fix">{text.fix}</p> : null}
    </div>
  );
}
