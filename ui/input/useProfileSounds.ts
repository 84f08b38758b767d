import { useEffect } from "react";
import { loadProfileSounds } from "../audio/engine/loadProfileSounds";
import { usePacks } from "../audio/packs/usePacks";
import { hostKeySounds } from "./hostPlayback";

/**
 * Keeps the user's packs listed (followed for imports and removals) and loads the sounds
 * of the active profile or pack whenever it changes (a pack's sounds asked of the host
 * first), then hands the host the new table.
 */
export function useProfileSounds(activeProfile: string): void {
  useEffect(() => usePacks.getState().start(), []);

  const activePack = usePacks((state) => state.packs.find((pack) => pack.id === activeProfile));
  useEffect(() => {
    // A choice made meanwhile wins over a pack still on its way.
    let current = true;
    const loading = activePack
      ? usePacks
          .getState()
          .loadPack(activePack)
          .then((pack) => (current && pack ? loadProfileSounds(activeProfile, pack) : undefined))
      : loadProfileSounds(activeProfile);
    loading
      .then(() => (current ? hostKeySounds.publish() : undefined))
      .catch((error) => console.warn("[useBrimtone] Could not load sounds for profile:", activeProfile, error));
    return () => {
      current = false;
    };
  }, [activeProfile, activePack]);
}
