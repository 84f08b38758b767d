import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_AUDIO_SETTINGS } from "../../audio/settings/audioSettings";
import { useBrimtone } from "../../input/useBrimtone";
import type { FakeBridge } from "../../testing/fakeBridge";
import { installQuietRouting } from "../../testing/quietRouting";
import * as keyLook from "../../visualizer/keyLook";
import { DEFAULT_VISUAL_SETTINGS } from "../../visual/visualSettings";
import * as monitorColors from "./monitorColors";
import { PanelShownContext } from "../panelShown";
import { MonitorPanel } from "./MonitorPanel";
import * as timeFormat from "./timeFormat";

vi.mock("../../audio/engine/loadProfileSounds", () => ({ loadProfileSounds: vi.fn(async () => {}) }));
// Each drawing of a key asks for its shape twice, of the last-key bar for its colour once,
// of the SESSION card for its time once: counting those calls counts redraws.
vi.mock("../../visualizer/keyLook", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../../visualizer/keyLook")>();
  return { ...actual, keyShapeStyle: vi.fn(actual.keyShapeStyle) };
});
vi.mock("./monitorColors", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./monitorColors")>();
  return { ...actual, lastKeyColor: vi.fn(actual.lastKeyColor) };
});
vi.mock("./timeFormat", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./timeFormat")>();
  return { ...actual, formatElapsed: vi.fn(actual.formatElapsed) };
});

let routing: ReturnType<typeof installQuietRouting>;
let bridge: FakeBridge;
let frameRenders = 0;

beforeEach(() => {
  routing = installQuietRouting();
  bridge = routing.bridge;
});

afterEach(() => routing.uninstall());

/** The routing and the monitor as the main interface wires them, its tab open or not. */
function Frame({ shown = true }: { shown?: boolean }) {
  frameRenders++;
  const { figures, presses } = useBrimtone(DEFAULT_AUDIO_SETTINGS);
  return (
    <PanelShownContext value={shown}>
      <MonitorPanel
        figures={figures}
        presses={presses}
        settings={DEFAULT_AUDIO_SETTINGS}
        updateSettings={() => {}}
        visual={DEFAULT_VISUAL_SETTINGS}
      />
    </PanelShownContext>
  );
}

const key = (type: "keydown" | "keyup", code: string) =>
  act(() => bridge.hostEmit("global-key", { type, code, keycode: -1, rawcode: -1 }));
// One frame of the page's frame clock (at most 30 a second).
const nextFrame = () => act(() => void vi.advanceTimersByTime(34));

describe("what a press redraws", () => {
  it("redraws the pressed key, the counter and the last-key bar, not the frame, the other keys or the clock", async () => {
    render(<Frame />);
    await act(async () => {});
    const draws = () => ({
      frame: frameRenders,
      keys: vi.mocked(keyLook.keyShapeStyle).mock.calls.length / 3,
      lastKeyBar: vi.mocked(monitorColors.lastKeyColor).mock.calls.length,
      clock: vi.mocked(timeFormat.formatElapsed).mock.calls.length,
    });
    const redraws = (before: ReturnType<typeof draws>) => {
      const after = draws();
      return {
        frame: after.frame - before.frame,
        keys: after.keys - before.keys,
        lastKeyBar: after.lastKeyBar - before.lastKeyBar,
        clock: after.clock - before.clock,
      };
    };
    // What each box shows, frame by frame: the lit key (which only repaints) with the counter,
    // then each box that is laid out in a frame of its own.
    const shown = () => ({
      key: document.querySelector('.vkey[data-code="KeyA"]')?.hasAttribute("data-held") ?? false,
      counter: screen.getByTestId("stat-keystrokes").querySelector(".stat-value")?.textContent,
      lastKey: screen.getByTestId("last-key-label").textContent,
      log: document.querySelector(".log-row.is-newest .log-label")?.textContent,
    });
    const changesPerFrame = (frames: number) => {
      const changes: string[][] = [];
      let previous = shown();
      for (let i = 0; i < frames; i++) {
        nextFrame();
        const now = shown();
        changes.push(Object.keys(now).filter((box) => now[box as keyof typeof now] !== previous[box as keyof typeof now]));
        previous = now;
      }
      return changes.filter((changed) => changed.length > 0);
    };

    // The clock's first tick and the rate's first refresh, drawn before the press.
    for (let i = 0; i < 3; i++) nextFrame();
    let before = draws();
    key("keydown", "KeyA");
    expect(changesPerFrame(6)).toEqual([["key", "counter"], ["lastKey"], ["log"]]);
    expect(redraws(before)).toEqual({ frame: 0, keys: 1, lastKeyBar: 1, clock: 0 });
    expect(screen.getByTestId("stat-keystrokes").textContent).toContain("1");
    expect(screen.getByTestId("last-key-label").textContent).toBe("A");

    before = draws();
    key("keyup", "KeyA");
    expect(changesPerFrame(6)).toEqual([["key"]]);
    expect(redraws(before)).toEqual({ frame: 0, keys: 1, lastKeyBar: 0, clock: 0 });
  });
});

describe("behind another tab", () => {
  it("does nothing while another tab is open, and is current in the render that opens it again", async () => {
    const { rerender } = render(<Frame />);
    await act(async () => {});
    key("keydown", "KeyQ");
    key("keyup", "KeyQ");
    key("keydown", "KeyA");
    for (let i = 0; i < 12; i++) nextFrame();
    act(() => void vi.advanceTimersByTime(2000));
    rerender(<Frame shown={false} />);

    const changed: string[] = [];
    const watcher = new MutationObserver((records) =>
      records.forEach((r) => changed.push(`${r.type} ${(r.target as Element).className ?? r.target.nodeName}`)),
    );
    watcher.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
    key("keyup", "KeyA");
    key("keydown", "KeyW");
    key("keyup", "KeyW");
    for (let i = 0; i < 12; i++) nextFrame();
    act(() => void vi.advanceTimersByTime(2000)); // the log's flush and two clock ticks
    await act(async () => {});
    watcher.disconnect();
    expect(changed).toEqual([]);

    // No frame passes between opening the tab and reading what it shows.
    rerender(<Frame shown />);
    expect({
      counter: screen.getByTestId("stat-keystrokes").querySelector(".stat-value")?.textContent,
      lastKey: screen.getByTestId("last-key-label").textContent,
      held: document.querySelectorAll(".vkey[data-held]").length,
      log: [...document.querySelectorAll(".log-row .log-label")].map((label) => label.textContent),
      session: screen.getByTestId("stat-session").querySelector(".stat-value")?.textContent,
    }).toEqual({ counter: "3", lastKey: "W", held: 0, log: ["W"], session: "00:00:00" });
  });
});

describe("what a press leaves behind", () => {
  // The web engine keeps some memory for every new custom property or color-mix() value in
  // an element's own style, and for every element dropped from the page, for the life of
  // the page: at a press a second, that grows all day.
  const PRESSED = ["KeyA", "Digit1", "Space", "Enter", "ShiftLeft", "F5", "Backspace"];

  it("drops no element from the page: a key's ripple stays and only its steps come and go", async () => {
    render(<Frame />);
    await act(async () => {});
    // The first press replaces the empty log's text with the list: that happens once.
    key("keydown", "KeyQ");
    key("keyup", "KeyQ");
    for (let i = 0; i < 12; i++) nextFrame();
    vi.advanceTimersByTime(1000);
    const dropped: Node[] = [];
    const watcher = new MutationObserver((records) => records.forEach((r) => dropped.push(...r.removedNodes)));
    watcher.observe(document.body, { childList: true, subtree: true });
    const ripple = () => document.querySelector('.vkey[data-code="KeyA"] .vkey-ripple');
    const atRest = ripple();
    expect(atRest?.hasAttribute("data-step")).toBe(false);
    for (const code of PRESSED) {
      key("keydown", code);
      nextFrame();
      if (code === "KeyA") expect(ripple()?.getAttribute("data-step")).toBe("0");
      for (let i = 0; i < 5; i++) nextFrame();
      key("keyup", code);
      for (let i = 0; i < 6; i++) nextFrame();
    }
    vi.advanceTimersByTime(1000); // the log's flush
    await act(async () => {});
    watcher.disconnect();
    expect(ripple()).toBe(atRest);
    expect(atRest?.hasAttribute("data-step")).toBe(false);
    expect(dropped.map((node) => (node as Element).className ?? node.nodeName)).toEqual([]);
  });

  it("sets no custom property or color-mix() that changes from press to press", async () => {
    render(<Frame />);
    await act(async () => {});
    const customValues = () =>
      [...document.querySelectorAll<HTMLElement>("[style]")].flatMap((element) =>
        Array.from({ length: element.style.length }, (_, i) => element.style.item(i))
          .filter((name) => name.startsWith("--"))
          .map((name) => `${name}: ${element.style.getPropertyValue(name)}`),
      );
    const atRest = new Set(customValues());
    for (const code of PRESSED) {
      key("keydown", code);
      for (let i = 0; i < 6; i++) nextFrame();
      for (const value of customValues()) expect(atRest, `${code} held`).toContain(value);
      expect(document.body.innerHTML, `${code} held`).not.toContain("color-mix(");
      key("keyup", code);
      for (let i = 0; i < 6; i++) nextFrame();
      expect(new Set(customValues()), `${code} released`).toEqual(atRest);
    }
    vi.advanceTimersByTime(1000); // the log's flush
    expect(document.body.innerHTML).not.toContain("color-mix(");
    expect(new Set(customValues())).toEqual(atRest);
  });
});
