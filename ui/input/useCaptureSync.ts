import { useEffect, type MutableRefObject } from "react";
import type { AudioSettings } from "../audio/settings/audioSettings";
import { soundEngine } from "../audio/engine/SoundEngine";
import type { GlobalCaptureStatePayload } from "../shell/bridgeTypes";
import { getDesktopAPI } from "../shell/desktopAPI";
import { captureWanted } from "./hostPlayback";

/**
 * Keeps the host's capture in line with the user's setting, and wakes the audio output
 * when the window comes back.
 */
export function useCaptureSync(settingsRef: MutableRefObject<AudioSettings>): void {
  useEffect(() => {
    const api = getDesktopAPI();
    const offCapture = api?.onGlobalCaptureState?.((payload: GlobalCaptureStatePayload) => {
      const wanted = captureWanted(settingsRef.current);
      console.log(
        "[useBrimtone] globalCaptureState from main: running=",
        payload?.running,
        "| our setting=",
        settingsRef.current.globalCapture,
      );
      if (payload?.running === true && !wanted) api.setGlobalCapture?.(false);
      else if (payload?.running === false && wanted) api.setGlobalCapture?.(true);
    });
    const offWindowState = api?.onWindowStateChange?.((payload) => {
      console.log("[useBrimtone] windowStateChange:", payload, "| audioState:", soundEngine.audioState);
      void soundEngine.resumeForBackground();
    });
    return () => {
      offCapture?.();
      offWindowState?.();
    };
  }, [settingsRef]);
}
