import { Check, Package } from "lucide-react";
import { useState } from "react";
import { ChoiceCard } from "../../controls/ChoiceCard";
import { usePacks } from "../../audio/usePacks";
import type { UserPack } from "../../audio/userPacks";

interface UserPackCardProps {
  pack: UserPack;
  selected: boolean;
  onChoose: () => void;
}

/** A user's sound pack in the profile grid: its name, the user-pack mark and "remove" (confirmed). */
export function UserPackCard({ pack, selected, onChoose }: UserPackCardProps) {
  const removePack = usePacks((state) => state.removePack);
  const [confirming, setConfirming] = useState(false);
  const keyCount = Object.keys(pack.keys).length;

  return (
    <div className="user-pack">
      <ChoiceCard kind="profile" selected={selected} data-profile={pack.id} onChoose={onChoose}>
        {selected && (
          <span className="profile-mark" aria-hidden="true">
            <Check size={10} strokeWidth={3} />
          </span>
        )}
        <span className="profile-name">{pack.name}</span>
        <span className="profile-description">
          {pack.kind === "single" ? "One recording, sliced per key" : "One recording per key"} · {keyCount} keys
        </span>
        <span className="profile-chips">
          <span className="profile-chip user-pack-mark">
            <Package size={9} aria-hidden="true" /> USER PACK
          </span>
        </span>
      </ChoiceCard>
      <div className="user-pack-actions">
        {confirming ? (
          <>
            <span className="user-pack-question">Remove {pack.name}?</span>
            <button type="button" className="user-pack-button danger" onClick={() => void removePack(pack.folder)}>
              remove
            </button>
            <button type="button" className="user-pack-button" onClick={() => setConfirming(false)}>
              keep
            </button>
          </>
        ) : (
          <button
            type="button"
            className="user-pack-button"
            aria-label={`remove ${pack.name}`}
            onClick={() => setConfirming(true)}
          >
            remove
          </button>
        )}
      </div>
    </div>
  );
}
