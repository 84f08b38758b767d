import type { DesktopAPI } from "../../shell/desktopAPI";

export interface MiniKeyboardSwitchDeps {
  updateVisual(changes: { miniKeyboard: boolean }): void;
  /** The audio settings as they stand when the switch is flipped. */
  audio: { globalCapture?: boolean; keepMiniKeyboardOnClose: boolean };
  updateSettings(changes: { globalCapture?: boolean; keepMiniKeyboardOnClose?: boolean }): void;
  desktopAPI: Pick<DesktopAPI, "setMiniKeyboardOverlayVisible" | "setKeepMiniKeyboardOnClose" | "setGlobalCapture"> | undefined;
}

/**
 * Flips the floating mini keyboard. Besides the visual setting, the host must
 * show or hide its overlay window at once, and learn whether the overlay is to
 * outlive the main window. The overlay only sees keys while the host captures
 * system-wide, so turning it on also turns capture on; turning it off drops the
 * keep-on-close choice, which means nothing without an overlay.
 */
export function setMiniKeyboard(value: boolean, deps: MiniKeyboardSwitchDeps): void {
  const { audio, desktopAPI } = deps;
  deps.updateVisual({ miniKeyboard: value });
  desktopAPI?.setMiniKeyboardOverlayVisible?.(value);
  desktopAPI?.setKeepMiniKeyboardOnClose?.(value && audio.keepMiniKeyboardOnClose);
  // A record without the field captures globally, so only an explicit false is off.
  if (value && audio.globalCapture === false) {
    deps.updateSettings({ globalCapture: true });
    desktopAPI?.setGlobalCapture?.(true);
  }
  if (!value && audio.keepMiniKeyboardOnClose) {
    deps.updateSettings({ keepMiniKeyboardOnClose: false });
  }
}
