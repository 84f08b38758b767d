import type {
  MuteStatePayload,
  RunningApp,
  StatusProfile,
  GlobalCaptureStatePayload,
  GlobalKeyPayload,
  GlobalMousePayload,
  HookState,
  WindowStatePayload,
} from "./bridgeTypes";

export type Unsubscribe = () => void;

/** The page's client of the host bridge: window commands, capture control and host events. */
export interface DesktopAPI {
  minimize(): void;
  maximize(): void;
  close(keepMiniKeyboardOpen?: boolean): void;
  setKeepMiniKeyboardOnClose(enabled: boolean): void;
  setMiniKeyboardOverlayVisible(visible: boolean): void;
  setGlobalCapture(enabled: boolean): void;
  getHookState(): Promise<HookState>;
  getResourcesPath(): Promise<string>;
  /** Whether the desktop starts the program at log-in; rejects with the message to show. */
  getStartWithDesktop(): Promise<boolean>;
  /** Writes or removes the autostart entry; resolves with the state the file now gives. */
  setStartWithDesktop(enabled: boolean): Promise<boolean>;
  /** Whether the machine has a sound card to play through without a sound server. */
  getSoundCardPresent(): Promise<boolean>;
  onWindowStateChange(callback: (payload: WindowStatePayload) => void): Unsubscribe;
  onGlobalKey(callback: (payload: GlobalKeyPayload) => void): Unsubscribe;
  onGlobalMouse(callback: (payload: GlobalMousePayload) => void): Unsubscribe;
  onGlobalCaptureState(callback: (payload: GlobalCaptureStatePayload) => void): Unsubscribe;
  notifyVisualSettingsChanged(): void;
  onVisualSettingsChanged(callback: () => void): Unsubscribe;
  /** Another program closed the floating keyboard's window. */
  onMiniKeyboardOverlayClosed(callback: () => void): Unsubscribe;
  /** The installed sound packs (the host's JSON list); refused while the host still reads the packs folder. */
  listPacks(): Promise<unknown>;
  /** One installed pack with its sounds. */
  getPack(folder: string): Promise<unknown>;
  /** Opens the desktop's file chooser; the outcome arrives through onPacksChanged. */
  importPack(): Promise<unknown>;
  removePack(folder: string): Promise<unknown>;
  /** Asks where to save the pack as a .zip; the outcome arrives through onPacksChanged. */
  exportPack(folder: string): Promise<unknown>;
  /** Stops the running import; it ends with a packs-changed event marked "cancelled". */
  cancelPackImport(): Promise<unknown>;
  onPacksChanged(callback: (payload: unknown) => void): Unsubscribe;
  /** How far the running import has come: {"source", "percent"}. */
  onPackImportProgress(callback: (payload: unknown) => void): Unsubscribe;
  /** The desktop's mute switch, shared with the shortcut, the status-area icon and auto-mute. */
  getMuteState(): Promise<MuteStatePayload>;
  setMuted(muted: boolean): void;
  onMuteState(callback: (payload: MuteStatePayload) => void): Unsubscribe;
  /** Rejects with the host's message when the combination cannot be a shortcut. */
  setMuteShortcut(shortcut: string): Promise<unknown>;
  setAutoMuteFullScreen(enabled: boolean): void;
  setAutoMuteApps(apps: string[]): void;
  listRunningApps(): Promise<RunningApp[]>;
  /** The profiles the status-area icon's menu offers, and the one that plays. */
  setStatusProfiles(profiles: StatusProfile[]): void;
  setStatusActiveProfile(profile: string): void;
  /** The user picked a profile in the status-area icon's menu. */
  onProfileChosen(callback: (payload: { id: string }) => void): Unsubscribe;
  /** Start with Desktop was switched in the status-area icon's menu. */
  onStartWithDesktopChanged(callback: (payload: { enabled: boolean }) => void): Unsubscribe;
  /** "Record a Pack": the sound server's inputs, {"available", "inputs": [{"name", "description", "monitor"}]}. */
  listRecordingInputs(): Promise<unknown>;
  /** Opens the recorder's input ("" the default); its level arrives through onPackRecordingLevel. */
  openRecordingInput(source: string): Promise<unknown>;
  /** Starts the take ("" every key, or one key's code to take it again). */
  startPackTake(only: string): Promise<unknown>;
  /** Mouse buttons count while the pointer is over the recorder's click area. */
  countRecordingClicks(enabled: boolean): void;
  /** Ends the take and closes the input: {"keys": [{"code", "presses", "releases"}]}. */
  finishPackTake(): Promise<unknown>;
  previewRecordedKey(code: string): Promise<unknown>;
  /** Saves the made pack; the outcome arrives through onPacksChanged ("imported"). */
  saveRecordedPack(name: string, author: string): Promise<unknown>;
  /** Closes the input and forgets everything not saved. */
  closePackRecorder(): void;
  onPackRecordingLevel(callback: (payload: { level: number }) => void): Unsubscribe;
}

export const SHELL_PROTOCOL = "sonitap:";
export const RENDERER_READY_EVENT = "renderer-ready";
export const VISUAL_SETTINGS_CHANGED_EVENT = "visual-settings-changed";
export const MINI_KEYBOARD_OVERLAY_CLOSED_EVENT = "mini-keyboard-overlay-closed";
export const PACKS_CHANGED_EVENT = "packs-changed";
export const PACK_IMPORT_PROGRESS_EVENT = "pack-import-progress";

// The bridge is read at call time: the host injects it before page scripts,
// but tests and the dev server may install or remove it later.
function bridge(): SonitapBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__SONITAP__;
}

/** True when the page came from the shell's own content scheme (not from a development server). */
export function servedByShell(): boolean {
  return typeof window !== "undefined" && window.location?.protocol === SHELL_PROTOCOL;
}

/** True inside the desktop shell: its bridge is present or the page came from its content scheme. */
export function isDesktopShell(): boolean {
  if (typeof window === "undefined") return false;
  return window.__SONITAP__ !== undefined || window.location?.protocol === SHELL_PROTOCOL;
}

function swallow(result: unknown): void {
  if (result && typeof (result as Promise<unknown>).then === "function") {
    (result as Promise<unknown>).then(undefined, () => {});
  }
}

/** Sends a command without waiting for it; host failures never reach the caller. */
function fireCommand(command: string, args?: Record<string, unknown>): void {
  const host = bridge();
  if (!host || typeof host.invoke !== "function") return;
  try {
    swallow(args === undefined ? host.invoke(command) : host.invoke(command, args));
  } catch {
    /* a command the host cannot take is simply not sent */
  }
}

/** Sends a command and waits for its answer; a refusal rejects with the host's message. */
async function askHost(command: string, args?: Record<string, unknown>): Promise<unknown> {
  const host = bridge();
  if (!host || typeof host.invoke !== "function") throw new Error("host bridge unavailable");
  return args === undefined ? host.invoke(command) : host.invoke(command, args);
}

function emitEvent(event: string): void {
  const host = bridge();
  if (!host || typeof host.emit !== "function") return;
  try {
    swallow(host.emit(event));
  } catch {
    /* nobody waits for a broadcast */
  }
}

/**
 * Registers a listener with the host. The unsubscribe function is returned
 * before the host has confirmed the registration; calling it early still
 * guarantees the callback never runs again, and the late registration is
 * removed as soon as its id arrives.
 */
export function onHostEvent<T>(event: string, callback: (payload: T) => void): Unsubscribe {
  const host = bridge();
  if (!host || typeof host.listen !== "function") return () => {};

  let active = true;
  let listenerId: number | undefined;

  const remove = (id: number) => {
    try {
      host.unlisten?.(event, id);
    } catch {
      /* the host has already forgotten it */
    }
  };

  const handler = (payload: unknown) => {
    if (active) callback(payload as T);
  };

  try {
    Promise.resolve(host.listen(event, handler)).then(
      (id) => {
        if (active) listenerId = id;
        else remove(id);
      },
      () => {
        active = false;
      },
    );
  } catch {
    return () => {};
  }

  return () => {
    if (!active) return;
    active = false;
    if (listenerId !== undefined) remove(listenerId);
  };
}

function createDesktopAPI(): DesktopAPI {
  return {
    minimize: () => fireCommand("window_minimize"),
    maximize: () => fireCommand("window_toggle_maximize"),
    close: (keepMiniKeyboardOpen = false) => fireCommand("window_close", { keepMiniKeyboardOpen }),
    setKeepMiniKeyboardOnClose: (enabled) => fireCommand("set_keep_mini_keyboard_on_close", { enabled }),
    setMiniKeyboardOverlayVisible: (visible) => fireCommand("set_mini_keyboard_overlay_visible", { visible }),
    setGlobalCapture: (enabled) => fireCommand("set_global_capture", { enabled }),
    getHookState: async () => (await askHost("get_hook_state")) as HookState,
    getResourcesPath: async () => "/sounds",
    getStartWithDesktop: async () => (await askHost("get_start_with_desktop")) === true,
    setStartWithDesktop: async (enabled) => (await askHost("set_start_with_desktop", { enabled })) === true,
    getSoundCardPresent: async () => (await askHost("get_sound_card_present")) === true,
    onWindowStateChange: (callback) => onHostEvent("window-state-change", callback),
    onGlobalKey: (callback) => onHostEvent("global-key", callback),
    onGlobalMouse: (callback) => onHostEvent("global-mouse", callback),
    onGlobalCaptureState: (callback) => onHostEvent("global-capture-state", callback),
    notifyVisualSettingsChanged: () => emitEvent(VISUAL_SETTINGS_CHANGED_EVENT),
    onVisualSettingsChanged: (callback) => onHostEvent(VISUAL_SETTINGS_CHANGED_EVENT, () => callback()),
    onMiniKeyboardOverlayClosed: (callback) => onHostEvent(MINI_KEYBOARD_OVERLAY_CLOSED_EVENT, () => callback()),
    listPacks: () => askHost("list_packs"),
    getPack: (folder) => askHost("get_pack", { folder }),
    importPack: () => askHost("import_pack"),
    removePack: (folder) => askHost("remove_pack", { folder }),
    exportPack: (folder) => askHost("export_pack", { folder }),
    cancelPackImport: () => askHost("cancel_pack_import"),
    onPacksChanged: (callback) => onHostEvent(PACKS_CHANGED_EVENT, callback),
    onPackImportProgress: (callback) => onHostEvent(PACK_IMPORT_PROGRESS_EVENT, callback),
    getMuteState: async () => (await askHost("get_mute_state")) as MuteStatePayload,
    setMuted: (muted) => fireCommand("set_muted", { muted }),
    onMuteState: (callback) => onHostEvent("mute-state", callback),
    setMuteShortcut: (shortcut) => askHost("set_mute_shortcut", { shortcut }),
    setAutoMuteFullScreen: (enabled) => fireCommand("set_auto_mute_full_screen", { enabled }),
    setAutoMuteApps: (apps) => fireCommand("set_auto_mute_apps", { apps }),
    listRunningApps: async () => (await askHost("list_running_apps")) as RunningApp[],
    setStatusProfiles: (profiles) => fireCommand("set_status_profiles", { profiles }),
    setStatusActiveProfile: (profile) => fireCommand("set_status_active_profile", { profile }),
    onProfileChosen: (callback) => onHostEvent("profile-chosen", callback),
    onStartWithDesktopChanged: (callback) => onHostEvent("start-with-desktop-changed", callback),
    listRecordingInputs: () => askHost("list_recording_inputs"),
    openRecordingInput: (source) => askHost("open_recording_input", { source }),
    startPackTake: (only) => askHost("start_pack_take", { only }),
    countRecordingClicks: (enabled) => fireCommand("count_recording_clicks", { enabled }),
    finishPackTake: () => askHost("finish_pack_take"),
    previewRecordedKey: (code) => askHost("preview_recorded_key", { code }),
    saveRecordedPack: (name, author) => askHost("save_recorded_pack", { description: [name, author] }),
    closePackRecorder: () => fireCommand("close_pack_recorder"),
    onPackRecordingLevel: (callback) => onHostEvent("pack-recording-level", callback),
  };
}

/**
 * The page's bridge client, or undefined outside the desktop shell. Built once
 * and published as both `desktopAPI` and `electronAPI`.
 */
export function getDesktopAPI(): DesktopAPI | undefined {
  if (typeof window === "undefined") return undefined;
  if (window.desktopAPI) return window.desktopAPI;
  if (window.electronAPI) return window.electronAPI;
  if (!isDesktopShell()) return undefined;
  const api = createDesktopAPI();
  window.desktopAPI = api;
  window.electronAPI = api;
  return api;
}

/** Tells every window that this page's sound engine is up; nothing outside the shell. */
export function notifyRendererReady(): void {
  if (isDesktopShell()) emitEvent(RENDERER_READY_EVENT);
}
