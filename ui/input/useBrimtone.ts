import { useEffect, useRef, useState } from "react";
import type { AudioSettings } from "../audio/settings/audioSettings";
import { getKeyCategory } from "../audio/keySounds/keyMaps";
import { HostKeySounds } from "../audio/keySounds/hostKeySounds";
import { loadProfileSounds } from "../audio/engine/loadProfileSounds";
import { hostButtonKind, pageButtonKind, wheelKind, type MouseSoundKind } from "../audio/keySounds/mouseSounds";
import { soundEngine } from "../audio/engine/SoundEngine";
import { usePacks } from "../audio/packs/usePacks";
import type { GlobalCaptureStatePayload, GlobalKeyPayload, GlobalMousePayload } from "../shell/bridgeTypes";
import { getDesktopAPI, notifyRendererReady } from "../shell/desktopAPI";
import { createFrameThrottle } from "../shell/frameThrottle";
import { usePageVisible } from "../shell/usePageVisible";
import { keyDisplayName } from "./keyLabels";
import { createPressFeed, type PressFeed } from "./pressFeed";
import { createPressFigures, type KeyPressRecord, type PressFigures, type PressFiguresStore } from "./pressFigures";

export type { KeyPressRecord } from "./pressFigures";

/**
 * The routing's output. Publishing the figures re-renders nobody by itself: views
 * subscribe to the figures they draw (`usePressFigure`). Reading a figure here gives
 * its latest published value.
 */
export interface BrimtoneState extends Readonly<PressFigures> {
  figures: PressFiguresStore;
  /** Every accepted press, as it is accepted. */
  presses: PressFeed<KeyPressRecord>;
}

export const WHEEL_THROTTLE_MS = 35;
export const KPM_WINDOW_MS = 60_000;
export const KPM_REFRESH_MS = 500;
const VERBOSE_GLOBAL_EVENTS = 5;
const PRESS_TIMES_LIMIT = 4096;

type KeySource = "local" | "global";

/** The host plays captured input itself once it holds the engine's table (desktop program only). */
export const hostKeySounds = new HostKeySounds(soundEngine, WHEEL_THROTTLE_MS);

const captureWanted = (settings: AudioSettings) => settings.globalCapture !== false;

function sameMembers(held: ReadonlySet<string>, published: ReadonlySet<string>) {
  if (held.size !== published.size) return false;
  for (const code of held) if (!published.has(code)) return false;
  return true;
}

/**
 * Routes key and mouse input from the page and from the host's system-wide
 * listener to the sound engine, and keeps the statistics and held keys. A key
 * already held is ignored, which removes both auto-repeat and the second
 * report of a press that both sources deliver.
 */
export function useBrimtone(settings: AudioSettings): BrimtoneState {
  const settingsRef = useRef(settings);
  const held = useRef(new Set<string>());
  const totalKeystrokes = useRef(0);
  const pressTimes = useRef<number[]>([]);
  const lastWheelTime = useRef(0);
  const globalEventCount = useRef(0);
  const setupStarted = useRef(false);
  // Set once the host has sounded an event: its listener sees this page's own input too.
  const hostHeardInput = useRef(false);

  const [figures] = useState(() => createPressFigures());
  const [presses] = useState(() => createPressFeed<KeyPressRecord>());
  // Keys come faster than frames, and a hidden page draws no frames at all: the
  // figures are drawn once per frame from what the handlers recorded meanwhile.
  const [publication] = useState(() =>
    createFrameThrottle(() => {
      const shown = figures.getState();
      const lastKey = presses.latest();
      const pressedCodes = sameMembers(held.current, shown.pressedCodes) ? shown.pressedCodes : new Set(held.current);
      const total = totalKeystrokes.current;
      if (lastKey === shown.lastKey && pressedCodes === shown.pressedCodes && total === shown.totalKeystrokes) return;
      figures.setState({ lastKey, pressedCodes, totalKeystrokes: total });
      // The lit keys take this frame; the views of the other figures take frames of their own.
    }, { ownFrame: "first" }),
  );

  // Built once: the handlers read everything through refs, so listeners
  // registered at mount always see the current settings.
  const [routing] = useState(() => ({
    /**
     * Whether the host sounds this input: it says so on its own events; the page's own input
     * reaches the host's listener too while capture is on and the host plays.
     */
    hostSounds(source: KeySource, played: boolean): boolean {
      if (source === "global") return played;
      return hostHeardInput.current && captureWanted(settingsRef.current) && hostKeySounds.playsInput;
    },

    acceptKey(code: string, source: KeySource, played = false): void {
      if (held.current.has(code)) return;
      held.current.add(code);

      const category = getKeyCategory(code) ?? null;
      const shifted = held.current.has("ShiftLeft") || held.current.has("ShiftRight");
      const label = keyDisplayName(code, shifted);
      const { enabled } = settingsRef.current;
      // Input the host has sounded is counted and shown like any other, but not played again.
      if (enabled && category && !routing.hostSounds(source, played)) {
        void soundEngine.markUserGestureReceived();
        const playing = soundEngine.play(category, code);
        const count = globalEventCount.current;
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

      const now = Date.now();
      pressTimes.current.push(now);
      // Unseen, the refresh below does not run: keep the list from growing meanwhile.
      if (pressTimes.current.length > PRESS_TIMES_LIMIT) {
        pressTimes.current = pressTimes.current.filter((time) => now - time < KPM_WINDOW_MS);
      }
      totalKeystrokes.current += 1;
      presses.publish({ code, label, category, timestamp: now });
      publication.request();
    },

    releaseKey(code: string, source: KeySource, played = false): void {
      if (!held.current.delete(code)) return;
      publication.request();
      // Only a pack with release sounds answers releases; the host plays them with the presses.
      if (settingsRef.current.enabled && getKeyCategory(code) && !routing.hostSounds(source, played)) {
        soundEngine.playRelease(code).catch(() => {});
      }
    },

    soundMouse(kind: MouseSoundKind, source: KeySource, played = false): void {
      if (!settingsRef.current.enabled || routing.hostSounds(source, played)) return;
      void soundEngine.markUserGestureReceived();
      soundEngine.playMouse(kind).catch(() => {});
    },

    /** One wheel step from either source; both share the throttle. */
    wheelStep(kind: MouseSoundKind, source: KeySource, played = false): void {
      const now = Date.now();
      if (now - lastWheelTime.current < WHEEL_THROTTLE_MS) return;
      lastWheelTime.current = now;
      routing.soundMouse(kind, source, played);
    },

    onGlobalKey(payload: GlobalKeyPayload): void {
      const count = ++globalEventCount.current;
      const code = payload?.code;
      if (count <= VERBOSE_GLOBAL_EVENTS) {
        console.log(
          `[useBrimtone] Global IPC #${count}: type=${payload?.type} code=${code} normalized=${code} audioState=${soundEngine.audioState} played=${payload?.played === true}`,
        );
      }
      if (typeof code !== "string" || code === "") return;
      const played = payload.played === true;
      if (played) hostHeardInput.current = true;
      if (payload.type === "keydown") routing.acceptKey(code, "global", played);
      else routing.releaseKey(code, "global", played);
    },

    onGlobalMouse(payload: GlobalMousePayload): void {
      const played = payload?.played === true;
      if (played) hostHeardInput.current = true;
      if (payload?.type === "mousedown") {
        const kind = hostButtonKind(payload.button);
        if (kind) routing.soundMouse(kind, "global", played);
      } else if (payload?.type === "wheel") {
        routing.wheelStep(wheelKind(payload.direction), "global", played);
      }
    },
  }));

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
  }, []);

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
  }, [settings]);

  // The user's packs: listed by the host, followed for imports and removals.
  useEffect(() => usePacks.getState().start(), []);

  const activeProfile = settings.activeProfile;
  const activePack = usePacks((state) => state.packs.find((pack) => pack.id === activeProfile));
  useEffect(() => {
    const loading = activePack ? loadProfileSounds(activeProfile, activePack) : loadProfileSounds(activeProfile);
    loading
      .then(() => hostKeySounds.publish())
      .catch((error) => console.warn("[useBrimtone] Could not load sounds for profile:", activeProfile, error));
  }, [activeProfile, activePack]);

  // The page's own input, whatever the capture setting.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.repeat || !event.code) return;
      routing.acceptKey(event.code, "local");
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.code) routing.releaseKey(event.code, "local");
    };
    const onMouseDown = (event: MouseEvent) => {
      const kind = pageButtonKind(event.button);
      if (kind) routing.soundMouse(kind, "local");
    };
    const onWheel = (event: WheelEvent) => routing.wheelStep(wheelKind(event.deltaY), "local");
    const passive = { passive: true } as const;
    window.addEventListener("keydown", onKeyDown, passive);
    window.addEventListener("keyup", onKeyUp, passive);
    window.addEventListener("mousedown", onMouseDown, passive);
    window.addEventListener("wheel", onWheel, passive);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("keyup", onKeyUp);
      window.removeEventListener("mousedown", onMouseDown);
      window.removeEventListener("wheel", onWheel);
    };
  }, [routing]);

  // The host's system-wide input, only while global capture is wanted.
  const globalCapture = captureWanted(settings);
  useEffect(() => {
    if (!globalCapture) {
      console.log("[useBrimtone] globalCapture is false — not registering IPC listener");
      return;
    }
    const api = getDesktopAPI();
    if (!api?.onGlobalKey) {
      console.warn("[useBrimtone] desktop API onGlobalKey not available");
      return;
    }
    console.log("[useBrimtone] Registering global key IPC listener");
    const offKey = api.onGlobalKey(routing.onGlobalKey);
    const offMouse = api.onGlobalMouse?.(routing.onGlobalMouse);
    return () => {
      console.log(
        "[useBrimtone] Unregistering global key IPC listener. Total global events received:",
        globalEventCount.current,
      );
      offKey();
      offMouse?.();
    };
  }, [globalCapture, routing]);

  // Keep the host's capture in line with the user's setting, and wake the
  // audio output when the window comes back.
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
  }, []);

  // Refreshed only while the page is seen; shown again, it is right at once.
  const pageVisible = usePageVisible();
  useEffect(() => {
    if (!pageVisible) return;
    const refresh = () => {
      const now = Date.now();
      const recent = pressTimes.current.filter((time) => now - time < KPM_WINDOW_MS);
      pressTimes.current = recent;
      if (figures.getState().keysPerMinute !== recent.length) figures.setState({ keysPerMinute: recent.length });
    };
    refresh();
    const timer = setInterval(refresh, KPM_REFRESH_MS);
    return () => clearInterval(timer);
  }, [pageVisible, figures]);

  // A frame requested after the last draw would otherwise still be pending.
  useEffect(() => () => publication.cancel(), [publication]);

  const [state] = useState<BrimtoneState>(() => ({
    figures,
    presses,
    get lastKey() {
      return figures.getState().lastKey;
    },
    get pressedCodes() {
      return figures.getState().pressedCodes;
    },
    get totalKeystrokes() {
      return figures.getState().totalKeystrokes;
    },
    get keysPerMinute() {
      return figures.getState().keysPerMinute;
    },
  }));
  return state;
}
