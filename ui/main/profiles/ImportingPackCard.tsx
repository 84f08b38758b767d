import { LoaderCircle } from "lucide-react";
import { usePacks, type PackImport } from "../../audio/packs/usePacks";

/**
 * The pack being imported, in the profile grid where its card will appear: the chosen
 * file's name, "Importing… 40 %" with a bar, and "cancel". An export shows the same card
 * for the .zip being written, "Exporting… 40 %".
 */
export function ImportingPackCard({ pack }: { pack: PackImport }) {
  const cancelImport = usePacks((state) => state.cancelImport);
  const doing = pack.exporting ? "Exporting" : "Importing";
  return (
    <div className="user-pack importing-pack">
      <div className="ctl-card profile-card" aria-busy="true">
        <span className="profile-name" title={pack.source}>
          {pack.source}
        </span>
        <span className="profile-description">
          <LoaderCircle size={10} className="importing-pack-spinner" aria-hidden="true" /> {doing}… {pack.percent} %
        </span>
        <span
          className="importing-pack-bar"
          role="progressbar"
          aria-label={`${doing} ${pack.source}`}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={pack.percent}
        >
          <span style={{ width: `${pack.percent}%` }} />
        </span>
      </div>
      <div className="user-pack-actions">
        <button
          type="button"
          className="user-pack-button"
          onClick={cancelImport}
          // Escape stops the import it belongs to, as it closes what it opened elsewhere.
          onKeyDown={(event) => event.key === "Escape" && cancelImport()}
        >
          cancel
        </button>
      </div>
    </div>
  );
}
