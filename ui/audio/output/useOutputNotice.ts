import { useSyncExternalStore } from "react";
import { soundEngine, type SoundEngine } from "../engine/SoundEngine";

/** Why the engine plays through its fallback (no sound server), or null while all is well. */
export function useOutputNotice(engine: SoundEngine = soundEngine): string | null {
  return useSyncExternalStore(
    (changed) => engine.onOutputChange(changed),
    () => engine.outputNotice,
  );
}
