import { TriangleAlert } from "lucide-react";
import type { BrokenPack } from "../../audio/packs/userPacks";
import { RemovePackControl } from "./RemovePackControl";

/**
 * A folder of the packs folder that cannot be played: greyed, with its name (as the host
 * made it safe to show; the folder itself is only passed back), the reason and "Remove".
 */
export function BrokenPackCard({ pack }: { pack: BrokenPack }) {
  return (
    <div className="user-pack broken-pack" data-profile={pack.id}>
      <div className="ctl-card profile-card broken-pack-card" aria-disabled="true">
        <span className="profile-name" title={pack.name}>
          {pack.name}
        </span>
        <span className="profile-description broken-pack-reason" role="note">
          <TriangleAlert size={11} aria-hidden="true" /> {pack.error}
        </span>
        <span className="profile-chips">
          <span className="profile-chip">NOT LOADED</span>
        </span>
      </div>
      <div className="user-pack-actions">
        <RemovePackControl folder={pack.folder} name={pack.name} label="Remove" />
      </div>
    </div>
  );
}
