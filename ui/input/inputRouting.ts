import type { AudioSettings } from "../audio/settings/audioSettings";
import { getKeyCategory } from "../audio/keySounds/keyMaps";
import { hostButtonKind, wheelKind, type MouseSoundKind } from "../audio/keySounds/mouseSounds";
import { soundEngine } from "../audio/engine/SoundEngine";
import type { GlobalKeyPayload, GlobalMousePayload } from "../shell/bridgeTypes";
import { captureWanted, hostKeySounds, WHEEL_THROTTLE_MS } from "./hostPlayback";
import { keyDisplayName } from "./keyLabels";
import type { PressStatistics } from "./usePressStatistics";

const VERBOSE_GLOBAL_EVENTS = 5;

export type KeySource = "local" | "global";

export interface InputRouting {
  /**
   * Whether the host sounds this input: it says so on its own events; the page's own input
   * reaches the host's listener too while capture is on and the host plays.
   */
  hostSounds(source: KeySource, played: boolean): boolean;
  acceptKey(code: string, source: KeySource, played?: boolean): void;
  releaseKey(code: string, source: KeySource, played?: boolean): void;
  soundMouse(kind: MouseSoundKind, source: KeySource, played?: boolean): void;
  /** One wheel step from either source; both share the throttle. */
  wheelStep(kind: MouseSoundKind, source: KeySource, played?: boolean): void;
  onGlobalKey(payload: GlobalKeyPayload): void;
  onGlobalMouse(payload: GlobalMousePayload): void;
  /** How many events the host's listener has delivered. */
  globalEvents(): number;
}

/**
 * Routes key and mouse input from the page and from the host's system-wide listener to the
 * sound engine, and records each accepted press. A key already held is ignored, which
 * removes both auto-repeat and the second report of a press that both sources deliver.
 * Everything is read through `settings()`, so listeners registered once always see the
 * current settings.
 */
export function createInputRouting(settings: () => AudioSettings, statistics: PressStatistics): InputRouting {
  const { held } = statistics;
  let lastWheelTime = 0;
  let globalEventCount = 0;
  // Set once the host has sounded an event: its listener sees this page's own input too.
  let hostHeardInput = false;

  const routing: InputRouting = {
    hostSounds(source, played) {
      if (source === "global") return played;
      return hostHeardInput && captureWanted(settings()) && hostKeySounds.playsInput;
    },

    acceptKey(code, source, played = false) {
      if (held.has(code)) return;
      held.add(code);

      const category = getKeyCategory(code) ?? null;
      const shifted = held.has("ShiftLeft") || held.has("ShiftRight");
      const label = keyDisplayName(code, shifted);
      const { enabled } = settings();
      // Input the host has sounded is counted and shown like any other, but not played again.
      if (enabled && category && !routing.hostSounds(source, played)) {
        void soundEngine.markUserGestureReceived();
        const playing = soundEngine.play(category, code);
        const count = globalEventCount;
        if (source === "global" && count <= VERBOSE_GLOBAL_EVENTS) {
          playing.then(
            () =>
              console.log(
                `[useBrimtone] global play: code=${code} cat=${category} audioState=${soundEngine.audioState}`,
              ),
            () => {},
          );
        } else {
          playing.catch(() => {});
        }
      } else if (source === "global" && !(enabled && category)) {
        console.log(
          `[useBrimtone] global keydown skipped: enabled=${enabled} category=${category ?? undefined} code=${code}`,
        );
      }
      statistics.countPress(code, label, category);
    },

    releaseKey(code, source, played = false) {
      if (!held.delete(code)) return;
      statistics.heldChanged();
      // Only a pack with release sounds answers releases; the host plays them with the presses.
      if (settings().enabled && getKeyCategory(code) && !routing.hostSounds(source, played)) {
        soundEngine.playRelease(code).catch(() => {});
      }
    },

    soundMouse(kind, source, played = false) {
      if (!settings().enabled || routing.hostSounds(source, played)) return;
      void soundEngine.markUserGestureReceived();
      soundEngine.playMouse(kind).catch(() => {});
    },

    wheelStep(kind, source, played = false) {
      const now = Date.now();
      if (now - lastWheelTime < WHEEL_THROTTLE_MS) return;
      lastWheelTime = now;
      routing.soundMouse(kind, source, played);
    },

    onGlobalKey(payload) {
      const count = ++globalEventCount;
      const code = payload?.code;
      if (count <= VERBOSE_GLOBAL_EVENTS) {
        console.log(
          `[useBrimtone] Global IPC #${count}: type=${payload?.type} code=${code} normalized=${code} audioState=${soundEngine.audioState} played=${payload?.played === true}`,
        );
      }
      if (typeof code !== "string" || code === "") return;
      const played = payload.played === true;
      if (played) hostHeardInput = true;
      if (payload.type === "keydown") routing.acceptKey(code, "global", played);
      else routing.releaseKey(code, "global", played);
    },

    onGlobalMouse(payload) {
      const played = payload?.played === true;
      if (played) hostHeardInput = true;
      if (payload?.type === "mousedown") {
        const kind = hostButtonKind(payload.button);
        if (kind) routing.soundMouse(kind, "global", played);
      } else if (payload?.type === "wheel") {
        routing.wheelStep(wheelKind(payload.direction), "global", played);
      }
    },

    globalEvents: () => globalEventCount,
  };
  return routing;
}
