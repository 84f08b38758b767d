import { usePackRecorder } from "./profiles/recorder/usePackRecorder";
import "./profiles/recorder/recordPack.css";

/** The red "Recording" mark of the title bar, shown while "Record a Pack" is open. */
export function RecordingMark() {
  const open = usePackRecorder((state) => state.step !== "closed");
  if (!open) return null;
  return (
    <span className="recording-mark" role="status">
      <span className="recording-dot" aria-hidden="true" />
      Recording
    </span>
  );
}
