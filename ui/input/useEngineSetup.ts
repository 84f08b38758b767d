import { useEffect, useRef, type MutableRefObject } from "react";
import type { AudioSettings } from "../audio/settings/audioSettings";
import { soundEngine } from "../audio/engine/SoundEngine";
import { getDesktopAPI, notifyRendererReady } from "../shell/desktopAPI";
import { captureWanted, hostKeySounds } from "./hostPlayback";

/**
 * Starts the sound engine once and tells the host the page is ready, then hands every
 * change of the settings to the engine, the host's key sounds and the host's capture.
 */
export function useEngineSetup(settings: AudioSettings, settingsRef: MutableRefObject<AudioSettings>): void {
  const setupStarted = useRef(false);

  // Set-up chain. Declared before the settings push so the engine's graph
  // exists when the loaded settings (a stored reverb, say) first reach it.
  useEffect(() => {
    if (setupStarted.current) return;
    setupStarted.current = true;
    void (async () => {
      console.log("[useBrimtone] setup: calling soundEngine.init()");
      await soundEngine.init();
      console.log("[useBrimtone] setup: init done, audioState=", soundEngine.audioState);
      await soundEngine.markUserGestureReceived();
      console.log("[useBrimtone] setup: markUserGestureReceived done, audioState=", soundEngine.audioState);
      hostKeySounds.publish();
      notifyRendererReady();
      const api = getDesktopAPI();
      if (api?.setGlobalCapture) {
        const capture = captureWanted(settingsRef.current);
        console.log("[useBrimtone] setup: sending setGlobalCapture:", capture);
        api.setGlobalCapture(capture);
      }
      if (api?.getHookState) {
        const hookState = await api.getHookState();
        console.log("[useBrimtone] Main process hook state:", JSON.stringify(hookState));
      }
    })().catch((error) => console.warn("[useBrimtone] setup failed:", error));
  }, [settingsRef]);

  useEffect(() => {
    settingsRef.current = settings;
    soundEngine.updateSettings(settings);
    hostKeySounds.publish();
    const api = getDesktopAPI();
    if (api?.setGlobalCapture) {
      const capture = captureWanted(settings);
      console.log("[useBrimtone] settings changed — sending setGlobalCapture:", capture);
      api.setGlobalCapture(capture);
    }
  }, [settings, settingsRef]);
}
