import { useState } from "react";
import { usePacks } from "../../audio/packs/usePacks";
import { useShownAgain } from "../panelShown";

interface RemovePackControlProps {
  folder: string;
  name: string;
  /** The button's text: "remove" on a pack card, "Remove" on a broken one. */
  label?: string;
}

/** Removes a pack from the packs folder, after asking. */
export function RemovePackControl({ folder, name, label = "remove" }: RemovePackControlProps) {
  const removePack = usePacks((state) => state.removePack);
  const [confirming, setConfirming] = useState(false);
  useShownAgain(() => setConfirming(false));

  if (!confirming) {
    return (
      <button type="button" className="user-pack-button" aria-label={`remove ${name}`} onClick={() => setConfirming(true)}>
        {label}
      </button>
    );
  }
  return (
    <>
      <span className="user-pack-question">Remove {name}?</span>
      <button type="button" className="user-pack-button danger" onClick={() => void removePack(folder)}>
        remove
      </button>
      <button type="button" className="user-pack-button" onClick={() => setConfirming(false)}>
        keep
      </button>
    </>
  );
}
