import { beforeEach, describe, expect, it, vi } from "vitest";
import { applyMuteState, muteLabel, useMuteState } from "./muteState";
import { CUE_NOTE_SPACING, MUTE_CUE_NOTES, SoundEngine, UNMUTE_CUE_NOTES } from "./SoundEngine";
import { FakeAudioContext, type FakeGainNode } from "../../testing/FakeAudioContext";
import { FakeMediaPlayer } from "../../testing/FakeMediaPlayer";

async function readyEngine() {
  FakeAudioContext.created = [];
  const engine = new SoundEngine({ createContext: FakeAudioContext.factory, createMediaPlayer: FakeMediaPlayer.factory });
  await engine.init();
  return { engine, ctx: FakeAudioContext.created[0] };
}

describe("the mute switch in the page", () => {
  beforeEach(() => {
    useMuteState.setState({ muted: false, reason: "none" });
    FakeMediaPlayer.reset();
    vi.spyOn(console, "warn").mockImplementation(() => {});
  });

  it("silences keys, mouse and the Om loop, and lets them sound again", async () => {
    const { engine, ctx } = await readyEngine();
    engine.updateSettings({ omLoopEnabled: true });
    const players = engine.omLoopAudios as unknown as FakeMediaPlayer[];
    expect(players.every((player) => !player.paused)).toBe(true);

    applyMuteState({ muted: true, reason: "fullscreen", cue: false }, engine);
    expect(useMuteState.getState()).toEqual({ muted: true, reason: "fullscreen" });
    await engine.play("alpha", "KeyA");
    await engine.playMouse("left");
    expect(ctx.sources).toHaveLength(0);
    expect(ctx.oscillators).toHaveLength(0);
    expect(players.every((player) => player.paused)).toBe(true);

    applyMuteState({ muted: false, reason: "none", cue: false }, engine);
    await engine.play("alpha", "KeyA");
    expect(ctx.oscillators.length + ctx.sources.length).toBeGreaterThan(0);
    expect((engine.omLoopAudios as unknown as FakeMediaPlayer[]).every((player) => !player.paused)).toBe(true);
  });

  it.each([
    [true, MUTE_CUE_NOTES],
    [false, UNMUTE_CUE_NOTES],
  ])("plays the cue only when the user switched (muted: %s), through the master", async (muted, notes) => {
    const { engine, ctx } = await readyEngine();
    applyMuteState({ muted, reason: muted ? "user" : "none", cue: false }, engine);
    expect(ctx.oscillators).toHaveLength(0);
    applyMuteState({ muted, reason: muted ? "user" : "none", cue: true }, engine);
    const played = ctx.oscillators;
    expect(played.map((oscillator) => oscillator.frequency.value)).toEqual(notes);
    expect(played.map((oscillator) => oscillator.startedAt)).toEqual([0, CUE_NOTE_SPACING]);
    const master = engine.gainNode as unknown as FakeGainNode;
    for (const oscillator of played) expect((oscillator.connections[0] as FakeGainNode).connections[0]).toBe(master);
  });

  it("ignores a malformed report and names the state for the title bar", () => {
    applyMuteState({ muted: "yes" } as never);
    expect(useMuteState.getState().muted).toBe(false);
    expect(muteLabel({ muted: false, reason: "none" })).toBeNull();
    expect(muteLabel({ muted: true, reason: "user" })).toBe("MUTED");
    expect(muteLabel({ muted: true, reason: "app" })).toBe("AUTO-MUTED");
  });
});
