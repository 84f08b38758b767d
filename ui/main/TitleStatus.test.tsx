import { describe, expect, it } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { NO_SOUND_NOTICE, NO_SOUND_SERVER_NOTICE, type SoundEngine } from "../audio/engine/SoundEngine";
import { TitleStatus } from "./TitleStatus";

/** An engine whose output notice the test sets, telling its listeners as the engine does. */
function engineWithNotice() {
  const listeners = new Set<() => void>();
  const engine = {
    outputNotice: null as string | null,
    onOutputChange: (listener: () => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  const setNotice = (notice: string | null) =>
    act(() => {
      engine.outputNotice = notice;
      for (const listener of listeners) listener();
    });
  return { engine: engine as unknown as SoundEngine, setNotice };
}

describe("title bar status", () => {
  it("says where the sound goes, and follows the engine's output", () => {
    const { engine, setNotice } = engineWithNotice();
    render(<TitleStatus engine={engine} />);
    const status = screen.getByTestId("title-status");
    const cases: [string | null, string, string][] = [
      [null, "ONLINE", "#00ff88"],
      [NO_SOUND_SERVER_NOTICE, "WEB AUDIO", "#ffe600"],
      [NO_SOUND_NOTICE, "NO SOUND", "#ff0044"],
      [null, "ONLINE", "#00ff88"],
    ];
    for (const [notice, text, color] of cases) {
      setNotice(notice);
      expect(status.textContent).toBe(text);
      expect(status.style.getPropertyValue("--status-color")).toBe(color);
      expect(status.getAttribute("title")).toBe(notice);
    }
  });
});
