import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { installFakeBridge, type FakeBridge } from "../../../testing/fakeBridge";
import { useAudioSettings } from "../../../audio/settings/useAudioSettings";
import { RecordingMark } from "../../RecordingMark";
import { RecordPackButton } from "./RecordPackButton";
import { SILENCE_MS, usePackRecorder } from "./usePackRecorder";

const INPUTS = {
  available: true,
  inputs: [
    { name: "mic", description: "Desk microphone", monitor: false },
    { name: "speakers.monitor", description: "Monitor of Speakers", monitor: true },
  ],
};

function Page() {
  return (
    <>
      <RecordingMark />
      <RecordPackButton />
    </>
  );
}

const settle = () => act(async () => {});
const key = (code: string) => screen.getByText((_, el) => el?.getAttribute("data-code") === code);

describe("Record a Pack", () => {
  let bridge: FakeBridge;

  beforeEach(() => {
    vi.useFakeTimers();
    bridge = installFakeBridge();
    bridge.answers.set("list_recording_inputs", INPUTS);
    bridge.answers.set("open_recording_input", true);
    bridge.answers.set("start_pack_take", true);
    bridge.answers.set("preview_recorded_key", true);
    bridge.answers.set("save_recorded_pack", true);
    bridge.answers.set("finish_pack_take", { keys: [{ code: "KeyA", presses: 2, releases: 1 }, { code: "MouseLeft", presses: 1, releases: 1 }] });
    useAudioSettings.getState().resetSettings();
  });
  afterEach(() => {
    usePackRecorder.getState().cancel();
    bridge.uninstall();
    vi.useRealTimers();
  });

  it("makes, hears and saves a pack in one take, and chooses it", async () => {
    render(<Page />);
    expect(screen.queryByText("Recording")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "RECORD A PACK" }));
    await settle();
    // The default input opens at once, for the meter; the mark shows while the dialog is open.
    expect(bridge.calls("open_recording_input")).toEqual([{ source: "mic" }]);
    expect(screen.getByRole("status", { name: "" }).textContent).toContain("Recording");
    bridge.hostEmit("pack-recording-level", { level: 0.25 });
    await settle();
    expect(screen.getByRole("meter").getAttribute("aria-valuenow")).toBe("50");

    fireEvent.click(screen.getByRole("button", { name: "START" }));
    expect(bridge.calls("start_pack_take")).toEqual([]); // the room's silence first
    await act(async () => vi.advanceTimersByTime(SILENCE_MS));
    expect(bridge.calls("start_pack_take")).toEqual([{ only: "" }]);

    // Keys fill the map as the listener hears them; the typing surface keeps them from the page.
    bridge.hostEmit("global-key", { type: "keydown", code: "KeyA", keycode: -1, rawcode: -1 });
    const surface = screen.getByRole("textbox", { name: "Type naturally" });
    expect(document.activeElement).toBe(surface);
    fireEvent.keyDown(surface, { key: "Tab", code: "Tab" });
    expect(document.activeElement).toBe(surface);
    fireEvent.mouseDown(screen.getByText(/Click here/), { button: 0 });
    await settle();
    for (const code of ["KeyA", "Tab", "MouseLeft"]) expect(key(code).className).toContain("recorded");
    expect(key("KeyB").className).not.toContain("recorded");
    expect(screen.getByText(/Still to record:/).textContent).not.toMatch(/ A /);

    fireEvent.click(screen.getByRole("button", { name: "DONE" }));
    await settle();
    expect(screen.getByText("2 sounds cut. Click a key to hear it.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "A: hear it" }));
    expect(bridge.calls("preview_recorded_key")).toEqual([{ code: "KeyA" }]);
    fireEvent.click(screen.getByRole("button", { name: "RECORD A AGAIN" }));
    await settle();
    expect(bridge.calls("start_pack_take").at(-1)).toEqual({ only: "KeyA" });
    fireEvent.click(screen.getByRole("button", { name: "DONE" }));
    await settle();

    fireEvent.change(screen.getByRole("textbox", { name: "Author" }), { target: { value: "me" } });
    fireEvent.click(screen.getByRole("button", { name: "SAVE" }));
    await settle();
    expect(bridge.calls("save_recorded_pack")).toEqual([{ description: ["My keyboard", "me"] }]);
    bridge.hostEmit("packs-changed", { packs: [], imported: "pack:my-keyboard" });
    await settle();
    expect(useAudioSettings.getState().settings.activeProfile).toBe("pack:my-keyboard");
    expect(bridge.calls("close_pack_recorder")).toHaveLength(1);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByText("Recording")).toBeNull();
  });

  it("cancels with Escape at any step and keeps nothing", async () => {
    render(<Page />);
    fireEvent.click(screen.getByRole("button", { name: "RECORD A PACK" }));
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "START" }));
    await act(async () => vi.advanceTimersByTime(SILENCE_MS));
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Type naturally" }), { key: "Escape", code: "Escape" });
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(bridge.calls("close_pack_recorder")).toHaveLength(1);
    expect(bridge.calls("finish_pack_take")).toEqual([]);
    expect(bridge.calls("save_recorded_pack")).toEqual([]);

    // Cancelled while still listening to the silence: the take never starts.
    fireEvent.click(screen.getByRole("button", { name: "RECORD A PACK" }));
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "START" }));
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    await act(async () => vi.advanceTimersByTime(SILENCE_MS));
    expect(bridge.calls("start_pack_take")).toHaveLength(1);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
