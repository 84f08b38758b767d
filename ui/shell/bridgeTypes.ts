/** Payload of "global-key": a key press or release seen by the host's listener. */
export interface GlobalKeyPayload {
  type: "keydown" | "keyup";
  code: string;
  keycode: number;
  rawcode: number;
  /** The host has already sounded this press. */
  played?: boolean;
}

/**
 * Payload of "global-mouse". Buttons: 1 left, 2 right, 3 middle, 0 any other.
 * Only the fields of the message's type are present.
 */
export interface GlobalMousePayload {
  type: "mousedown" | "mouseup" | "mousemove" | "wheel";
  button?: number;
  amount?: number;
  rotation?: number;
  direction?: number;
  x?: number;
  y?: number;
  /** The host has already sounded this press or wheel step. */
  played?: boolean;
}

/** Payload of "global-capture-state": the user's global capture switch. */
export interface GlobalCaptureStatePayload {
  running: boolean;
}

/** Why Sonitap is silent: the user's own mute, or an automatic one. */
export type MuteReason = "none" | "user" | "fullscreen" | "app";

/** Payload of "mute-state" and the answer of "get_mute_state": the desktop's mute switch. */
export interface MuteStatePayload {
  muted: boolean;
  reason: MuteReason;
  /** The user switched it (shortcut, status-area icon, command line, page): play the cue. */
  cue: boolean;
}

/** A program with a window open, as "list_running_apps" names it. */
export interface RunningApp {
  /** Its WM_CLASS class name, the name the auto-mute list keeps. */
  app: string;
  title: string;
}

/** A sound profile as the status-area icon's menu lists it. */
export interface StatusProfile {
  id: string;
  name: string;
}

/** Payload of "window-state-change". */
export interface WindowStatePayload {
  minimized: boolean;
}

/** The host's diagnostic view of its listener, answered by "get_hook_state". */
export interface HookState {
  hookRunning: boolean;
  nativeReady: boolean;
  eventsReceivedFromHook: number;
  eventsSentToRenderer: number;
  /** The listener hearing the desktop: X RECORD, or the kernel's input devices. */
  listener?: "X11" | "input devices";
  waylandSession?: boolean;
  /** On Wayland: the input devices exist but the user may not read them. */
  inputDevicesDenied?: boolean;
}
