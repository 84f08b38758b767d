import { useRef, useState } from "react";
import type { AudioSettings } from "../audio/settings/audioSettings";
import { captureWanted } from "./hostPlayback";
import { createInputRouting } from "./inputRouting";
import { useCaptureSync } from "./useCaptureSync";
import { useEngineSetup } from "./useEngineSetup";
import { useInputListeners } from "./useInputListeners";
import { usePressStatistics, type BrimtoneState } from "./usePressStatistics";
import { useProfileSounds } from "./useProfileSounds";

export type { KeyPressRecord } from "./pressFigures";
export type { BrimtoneState } from "./usePressStatistics";
export { KPM_REFRESH_MS, KPM_WINDOW_MS } from "./usePressStatistics";
export { hostKeySounds, WHEEL_THROTTLE_MS } from "./hostPlayback";

/**
 * The main window's input, end to end: key and mouse input from the page and from the
 * host's system-wide listener routed to the sound engine, the statistics and held keys,
 * the engine's start-up and settings, the capture kept in step with the host, and the
 * active profile's sounds.
 */
export function useBrimtone(settings: AudioSettings): BrimtoneState {
  const settingsRef = useRef(settings);
  const statistics = usePressStatistics();
  // Built once: the routing reads the settings through the ref, so listeners
  // registered at mount always see the current settings.
  const [routing] = useState(() => createInputRouting(() => settingsRef.current, statistics));

  useEngineSetup(settings, settingsRef);
  useProfileSounds(settings.activeProfile);
  useInputListeners(routing, captureWanted(settings));
  useCaptureSync(settingsRef);
  return statistics.state;
}
