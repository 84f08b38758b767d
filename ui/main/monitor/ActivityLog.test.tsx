import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_AUDIO_SETTINGS } from "../../audio/settings/audioSettings";
import { createPressFeed } from "../../input/pressFeed";
import { usePressFigure } from "../../input/pressFigures";
import { useBrimtone } from "../../input/useBrimtone";
import type { FakeBridge } from "../../testing/fakeBridge";
import { installQuietRouting } from "../../testing/quietRouting";
import { ActivityLog, LOG_FLUSH_MS } from "./ActivityLog";
import type { KeyPress } from "./keyPress";
import { logColor } from "./monitorColors";

vi.mock("../../audio/engine/loadProfileSounds", () => ({ loadProfileSounds: vi.fn(async () => {}) }));

let routing: ReturnType<typeof installQuietRouting>;
let bridge: FakeBridge;

beforeEach(() => {
  routing = installQuietRouting();
  bridge = routing.bridge;
});

afterEach(() => routing.uninstall());

/** The routing and the log as the monitor wires them, with the keystroke counter beside. */
function Monitor() {
  const { figures, presses } = useBrimtone(DEFAULT_AUDIO_SETTINGS);
  const totalKeystrokes = usePressFigure(figures, (f) => f.totalKeystrokes);
  return (
    <>
      <span data-testid="count">{totalKeystrokes}</span>
      <ActivityLog presses={presses} />
    </>
  );
}

const press = (code: string) => bridge.hostEmit("global-key", { type: "keydown", code, keycode: -1, rawcode: -1 });
const release = (code: string) => bridge.hostEmit("global-key", { type: "keyup", code, keycode: -1, rawcode: -1 });
const rows = () => [...document.querySelectorAll(".log-label")].map((el) => el.textContent);
const flush = () => act(() => void vi.advanceTimersByTime(LOG_FLUSH_MS + 20));

describe("activity log", () => {
  it("gets one row for every counted press, however many arrive in one drawing", async () => {
    render(<Monitor />);
    await act(async () => {});
    expect(screen.getByText("Press any key...")).toBeTruthy();

    // Host events delivered back to back, handled before the page draws again.
    act(() => {
      press("KeyA");
      press("KeyB");
      release("KeyA");
      press("KeyA");
      press("KeyA"); // still held: neither counted nor logged
    });
    flush();
    expect(rows()).toEqual(["A", "B", "A"]);
    expect(screen.getByTestId("count").textContent).toBe("3");

    act(() => {
      for (let i = 0; i < 30; i++) {
        press("KeyC");
        release("KeyC");
      }
    });
    flush();
    expect(rows()).toHaveLength(33);
    expect(screen.getByTestId("count").textContent).toBe("33");
  });

  it("a log created later starts with the latest press only", () => {
    const feed = createPressFeed<KeyPress>();
    feed.publish({ code: "KeyQ", label: "Q", category: "alpha", timestamp: 0 });
    feed.publish({ code: "KeyW", label: "W", category: "alpha", timestamp: 0 });
    render(<ActivityLog presses={feed} />);
    expect(rows()).toEqual(["W"]);
    act(() => feed.publish({ code: "KeyE", label: "E", category: "alpha", timestamp: 0 }));
    flush();
    expect(rows()).toEqual(["E", "W"]);
  });

  it("keeps each place's row element and changes only its texts as presses arrive", () => {
    const feed = createPressFeed<KeyPress>();
    feed.publish({ code: "KeyQ", label: "Q", category: "alpha", timestamp: 0 });
    render(<ActivityLog presses={feed} />);
    const first = document.querySelector(".log-row");
    act(() => feed.publish({ code: "Digit1", label: "1", category: "numeric", timestamp: 0 }));
    flush();
    const shown = [...document.querySelectorAll<HTMLElement>(".log-row")];
    expect(rows()).toEqual(["1", "Q"]);
    // The newest place holds the same element, now in the new press's colour, given in
    // plain properties (the web engine keeps memory for each change of a custom one).
    const rgb = (hex: string) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(", ")})`;
    const labelColor = (row: HTMLElement) => row.querySelector<HTMLElement>(".log-label")!.style.color;
    expect(shown[0]).toBe(first);
    expect(labelColor(shown[0])).toBe(rgb(logColor("numeric")));
    expect(shown[0].style.borderLeftColor).toBe(rgb(logColor("numeric")));
    expect(labelColor(shown[1])).toBe(rgb(logColor("alpha")));
    expect(shown.map((row) => row.outerHTML).join("")).not.toContain("--");
  });
});
