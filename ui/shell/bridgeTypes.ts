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
