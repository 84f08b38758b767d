import { create } from "zustand";
import type { MuteReason, MuteStatePayload } from "../../shell/bridgeTypes";
import { soundEngine, type SoundEngine } from "./SoundEngine";

export interface MuteState {
  muted: boolean;
  reason: MuteReason;
}

/** The desktop's mute switch as the host last reported it (the host owns it). */
export const useMuteState = create<MuteState>()(() => ({ muted: false, reason: "none" }));

const REASONS: readonly MuteReason[] = ["none", "user", "fullscreen", "app"];

/** Takes the host's report: the store, the engine's silence and, when the user switched, the cue. */
export function applyMuteState(payload: MuteStatePayload, engine: SoundEngine = soundEngine): void {
  if (!payload || typeof payload.muted !== "boolean") return;
  const reason = REASONS.includes(payload.reason) ? payload.reason : payload.muted ? "user" : "none";
  useMuteState.setState({ muted: payload.muted, reason });
  engine.setMuted(payload.muted);
  if (payload.cue === true) engine.playCue(payload.muted);
}

/** What the title bar and the floating keyboard say while muted, or null while sounding. */
export function muteLabel(state: MuteState): string | null {
  if (!state.muted) return null;
  return state.reason === "fullscreen" || state.reason === "app" ? "AUTO-MUTED" : "MUTED";
}

/** The longer wording, for tooltips and screen readers. */
export function muteDescription(state: MuteState): string {
  switch (state.reason) {
    case "fullscreen":
      return "Muted while a full-screen window has the focus";
    case "app":
      return "Muted while this program has the focus";
    default:
      return state.muted ? "Muted" : "Sound on";
  }
}
