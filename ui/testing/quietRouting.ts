import { vi } from "vitest";
import { soundEngine } from "../audio/engine/SoundEngine";
import { installFakeBridge, type FakeBridge } from "./fakeBridge";

/**
 * The input routing as a monitor test drives it: fake timers and frames, a host bridge
 * to send keys through, and a sound engine that plays nothing and says nothing. Call in
 * beforeEach; `uninstall()` in afterEach.
 */
export function installQuietRouting(): { bridge: FakeBridge; uninstall(): void } {
  vi.useFakeTimers();
  vi.spyOn(console, "log").mockImplementation(() => {});
  for (const method of ["play", "playMouse", "markUserGestureReceived", "init", "resumeForBackground"] as const) {
    vi.spyOn(soundEngine, method).mockResolvedValue(undefined);
  }
  vi.spyOn(soundEngine, "updateSettings").mockImplementation(() => {});
  const bridge = installFakeBridge();
  return {
    bridge,
    uninstall() {
      bridge.uninstall();
      vi.useRealTimers();
    },
  };
}
