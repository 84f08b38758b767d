import { describe, expect, it, vi } from "vitest";
import { act, render } from "@testing-library/react";
import { createPressFigures } from "../input/pressFigures";
import { DEFAULT_VISUAL_SETTINGS, type VisualSettings } from "../visual/visualSettings";
import * as keyLook from "./keyLook";
import { KeyboardVisualizer } from "./KeyboardVisualizer";

// Every key drawing asks for its shape three times (key, face, clip); counting those calls counts key redraws.
vi.mock("./keyLook", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./keyLook")>();
  return { ...actual, keyShapeStyle: vi.fn(actual.keyShapeStyle), buildKeyColorMap: vi.fn(actual.buildKeyColorMap) };
});

const visual: VisualSettings = { ...DEFAULT_VISUAL_SETTINGS };
const keyDraws = () => vi.mocked(keyLook.keyShapeStyle).mock.calls.length / 3;

describe("keyboard visualizer redraws", () => {
  it("redraws only the keys whose inputs changed and builds the colour map once per palette", () => {
    const heldKeys = createPressFigures();
    const { rerender, container } = render(<KeyboardVisualizer heldKeys={heldKeys} visual={visual} />);
    expect(container.querySelectorAll(".vkey")).toHaveLength(104);
    expect(keyLook.buildKeyColorMap).toHaveBeenCalledTimes(1);

    const steps: Array<[string, ReadonlySet<string>, VisualSettings, number]> = [
      ["one key pressed", new Set(["KeyA"]), visual, 1],
      ["a new but equal set", new Set(["KeyA"]), visual, 0],
      ["a second key", new Set(["KeyA", "KeyB"]), visual, 1],
      // Shift itself plus the 21 keys whose legend becomes the shifted one.
      ["shift held", new Set(["KeyA", "KeyB", "ShiftLeft"]), visual, 22],
      ["everything released", new Set(), visual, 24],
    ];
    for (const [step, pressed, settings, redraws] of steps) {
      vi.mocked(keyLook.keyShapeStyle).mockClear();
      act(() => heldKeys.setState({ pressedCodes: pressed }));
      rerender(<KeyboardVisualizer heldKeys={heldKeys} visual={settings} />);
      expect(keyDraws(), step).toBe(redraws);
    }
    expect(keyLook.buildKeyColorMap).toHaveBeenCalledTimes(1);

    rerender(<KeyboardVisualizer heldKeys={heldKeys} visual={{ ...visual, categoryColors: { alpha: "#ff0000" } }} />);
    expect(keyLook.buildKeyColorMap).toHaveBeenCalledTimes(2);
  });
});
