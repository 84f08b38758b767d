import { useEffect } from "react";
import { loadProfileSounds } from "../audio/engine/loadProfileSounds";
import { usePacks } from "../audio/packs/usePacks";
import { hostKeySounds } from "./hostPlayback";

/**
 * Keeps the user's packs listed (followed for imports and removals) and loads the sounds
 * of the active profile or pack whenever it changes, then hands the host the new table.
 */
export function useProfileSounds(activeProfile: string): void {
  useEffect(() => usePacks.getState().start(), []);

  const activePack = usePacks((state) => state.packs.find((pack) => pack.id === activeProfile));
  useEffect(() => {
    const loading = activePack ? loadProfileSounds(activeProfile, activePack) : loadProfileSounds(activeProfile);
    loading
      .then(() => hostKeySounds.publish())
      .catch((error) => console.warn("[useBrimtone] Could not load sounds for profile:", activeProfile, error));
  }, [activeProfile, activePack]);
}
