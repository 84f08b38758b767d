import { useEffect } from "react";
import { useAudioSettings } from "../audio/settings/useAudioSettings";
import type { DesktopAPI } from "../shell/desktopAPI";
import { useVisualSettings } from "../visual/useVisualSettings";
import { setMiniKeyboard } from "./visual-panel/miniKeyboardSwitch";

interface HostUpkeepInputs {
  globalCapture: boolean | undefined;
  miniKeyboard: boolean;
  keepMiniKeyboardOnClose: boolean;
}

/**
 * Keeps the host's capture and overlay options in line with the stored
 * settings: sent once at start and again whenever a value changes, so the
 * overlay's visibility follows the stored setting from the first frame on.
 */
export function useHostUpkeep(api: DesktopAPI | undefined, inputs: HostUpkeepInputs): void {
  const globalCapture = inputs.globalCapture !== false;
  const { miniKeyboard, keepMiniKeyboardOnClose } = inputs;

  useEffect(() => {
    api?.setGlobalCapture?.(globalCapture);
  }, [api, globalCapture]);

  useEffect(() => {
    api?.setMiniKeyboardOverlayVisible?.(miniKeyboard);
  }, [api, miniKeyboard]);

  useEffect(() => {
    api?.setKeepMiniKeyboardOnClose?.(keepMiniKeyboardOnClose && miniKeyboard);
  }, [api, keepMiniKeyboardOnClose, miniKeyboard]);

  // Closed by another program, the floating keyboard is off, as if switched off here.
  useEffect(
    () =>
      api?.onMiniKeyboardOverlayClosed?.(() =>
        setMiniKeyboard(false, {
          updateVisual: useVisualSettings.getState().updateVisual,
          audio: useAudioSettings.getState().settings,
          updateSettings: useAudioSettings.getState().updateSettings,
          desktopAPI: api,
        }),
      ),
    [api],
  );
}
