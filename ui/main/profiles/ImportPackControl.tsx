import { FolderInput } from "lucide-react";
import { isDesktopShell } from "../../shell/desktopAPI";
import { usePacks } from "../../audio/packs/usePacks";
import { RecordPackButton } from "./recorder/RecordPackButton";

/**
 * "IMPORT PACK": the desktop's file chooser for a pack's .zip or the config.json in its
 * folder (a drop onto the window does the same); a refusal, or where an export went, is
 * shown below it. Only the desktop program can install packs.
 */
export function ImportPackControl() {
  const importPack = usePacks((state) => state.importPack);
  const message = usePacks((state) => state.message);
  const exported = usePacks((state) => state.exported);
  const importing = usePacks((state) => state.importing !== null);
  if (!isDesktopShell()) return null;

  return (
    <div className="pack-import">
      <button
        type="button"
        className="pack-import-button"
        onClick={importPack}
        disabled={importing}
        // Greyed out while a pack is being imported, it says so.
        aria-describedby={importing ? "pack-import-busy" : undefined}
      >
        <FolderInput size={12} aria-hidden="true" />
        IMPORT PACK
      </button>
      {importing && (
        <span className="visually-hidden" id="pack-import-busy">
          A pack is being imported
        </span>
      )}
      <RecordPackButton />
      <span className="pack-import-hint">A sound pack's .zip, or the config.json in its folder, or drop it on the window</span>
      {exported && (
        <p className="pack-import-message pack-export-note">
          Pack exported to {exported}
        </p>
      )}
      {message && (
        <p className="pack-import-message">
          {message}
        </p>
      )}
    </div>
  );
}
