import type { HookState } from "../shell/bridgeTypes";

/** The fix for a Wayland session whose input devices the user may not read. */
export const INPUT_GROUP_FIX = "add your user to the input group: sudo usermod -aG input $USER, then log out and in";

export interface CaptureListenerText {
  /** The listener's name: "X11" or "input devices". */
  name: string;
  description: string;
  /** What the user can do about a partial listener, when anything. */
  fix?: string;
}

/** What the settings panel says about the host's listener. */
export function describeCaptureListener(state: HookState): CaptureListenerText {
  if (state.listener === "input devices") {
    return {
      name: "input devices",
      description:
        "Wayland session: the keyboards and mice are read directly. What they send goes only to the sounds and this window; nothing is stored or sent anywhere.",
    };
  }
  if (!state.waylandSession) {
    return { name: "X11", description: "Hears every program on this X11 desktop." };
  }
  if (state.inputDevicesDenied) {
    return {
      name: "X11",
      description:
        "Wayland session: only programs running through XWayland are heard, because your user may not read the input devices.",
      fix: `To hear every program, ${INPUT_GROUP_FIX}.`,
    };
  }
  return {
    name: "X11",
    description: "Wayland session: only programs running through XWayland are heard; no input devices could be read.",
  };
}

/** The visual panel's note on the floating keyboard, when the session limits it. */
export function floatingKeyboardPointerNote(state: HookState | undefined): string | undefined {
  if (!state?.waylandSession) return undefined;
  return "On Wayland the floating keyboard follows the pointer only over programs running through XWayland.";
}
