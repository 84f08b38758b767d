import { Mic } from "lucide-react";
import { isDesktopShell } from "../../../shell/desktopAPI";
import { RecordPackDialog } from "./RecordPackDialog";
import { usePackRecorder } from "./usePackRecorder";

/** "RECORD A PACK", beside IMPORT PACK: opens the recorder's dialog (the desktop program only). */
export function RecordPackButton() {
  const open = usePackRecorder((state) => state.open);
  const busy = usePackRecorder((state) => state.step !== "closed");
  if (!isDesktopShell()) return null;
  return (
    <>
      <button type="button" className="pack-import-button record-pack-button" onClick={() => void open()} disabled={busy}>
        <Mic size={12} aria-hidden="true" />
        RECORD A PACK
      </button>
      <RecordPackDialog />
    </>
  );
}
