import { Check, Package } from "lucide-react";
import { ChoiceCard } from "../../controls/ChoiceCard";
import { packFileUrl, type ListedPack } from "../../audio/packs/userPacks";
import { usePacks } from "../../audio/packs/usePacks";
import { RemovePackControl } from "./RemovePackControl";

interface UserPackCardProps {
  pack: ListedPack;
  selected: boolean;
  onChoose: () => void;
}

function describe(pack: ListedPack): string {
  const keys = pack.keyCount;
  const mouse = pack.mouseSounds.length > 0;
  const parts = [
    pack.kind === "single" ? "One recording, sliced per key" : "One recording per key",
    keys > 0 || !mouse ? `${keys} ${keys === 1 ? "key" : "keys"}` : "mouse sounds",
  ];
  if (keys > 0 && mouse) parts.push("mouse sounds");
  if (pack.ignoredKeys > 0) parts.push(`${pack.ignoredKeys} unknown ${pack.ignoredKeys === 1 ? "key" : "keys"} ignored`);
  return parts.join(" · ");
}

/**
 * A user's sound pack in the profile grid: its icon and name, what it holds, what is
 * missing from it, the user-pack mark, "export" (a .zip to share) and "remove" (confirmed).
 */
export function UserPackCard({ pack, selected, onChoose }: UserPackCardProps) {
  const exportPack = usePacks((state) => state.exportPack);
  return (
    <div className="user-pack">
      <ChoiceCard kind="profile" selected={selected} data-profile={pack.id} onChoose={onChoose}>
        {selected && (
          <span className="profile-mark" aria-hidden="true">
            <Check size={10} strokeWidth={3} />
          </span>
        )}
        <span className="user-pack-title">
          {pack.icon && <img className="user-pack-icon" src={packFileUrl(pack.folder, pack.icon)} alt="" />}
          <span className="profile-name" title={pack.name}>
            {pack.name}
          </span>
        </span>
        <span className="profile-description">{describe(pack)}</span>
        {pack.problemCount > 0 && (
          <span className="user-pack-problem" title={pack.problems.join("\n")}>
            {pack.problems[0]}
            {pack.problemCount > 1 && ` (and ${pack.problemCount - 1} more)`}
          </span>
        )}
        <span className="profile-chips">
          <span className="profile-chip user-pack-mark">
            <Package size={9} aria-hidden="true" /> USER PACK
          </span>
          {pack.author && (
            <span className="profile-chip user-pack-author" title={pack.author}>
              {pack.author}
            </span>
          )}
        </span>
      </ChoiceCard>
      <div className="user-pack-actions">
        <button
          type="button"
          className="user-pack-button"
          aria-label={`export ${pack.name}`}
          onClick={() => exportPack(pack.folder)}
        >
          export
        </button>
        <RemovePackControl folder={pack.folder} name={pack.name} />
      </div>
    </div>
  );
}
