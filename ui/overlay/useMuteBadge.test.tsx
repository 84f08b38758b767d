import { afterEach, describe, expect, it } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { installFakeBridge, type FakeBridge } from "../testing/fakeBridge";
import { useVisualSettings } from "../visual/useVisualSettings";
import { DEFAULT_VISUAL_SETTINGS } from "../visual/visualSettings";
import { OverlayPage } from "./OverlayPage";

describe("the floating keyboard's mute badge", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => bridge?.uninstall());

  it("shows the host's mute state from the start and follows it", async () => {
    bridge = installFakeBridge();
    bridge.answers.set("get_mute_state", { muted: true, reason: "user", cue: false });
    useVisualSettings.setState({ loaded: true, visual: { ...DEFAULT_VISUAL_SETTINGS, miniKeyboard: true } });
    render(<OverlayPage />);
    await act(async () => {});
    const badge = () => screen.getByTestId("mini-keyboard").querySelector(".mini-keyboard-muted")?.textContent ?? null;
    expect(badge()).toBe("MUTED");
    act(() => bridge!.hostEmit("mute-state", { muted: true, reason: "fullscreen", cue: false }));
    expect(badge()).toBe("AUTO-MUTED");
    act(() => bridge!.hostEmit("mute-state", { muted: false, reason: "none", cue: true }));
    expect(badge()).toBeNull();
  });
});
