import { beforeEach, describe, expect, it, vi } from "vitest";
import type { DesktopAPI } from "../shell/desktopAPI";
import { refusingStorage } from "../testing/refusingStorage";
import { createVisualSettingsStore, VISUAL_STORAGE_KEY } from "./useVisualSettings";
import { THEMES } from "./themes";
import { DEFAULT_CATEGORY_COLORS, DEFAULT_VISUAL_SETTINGS, type VisualSettings } from "./visualSettings";

/** A bridge client whose "visual-settings-changed" broadcast reaches every subscriber, the sender included. */
function fakeBridge() {
  const listeners = new Set<() => void>();
  const api = {
    notifyVisualSettingsChanged: vi.fn(() => listeners.forEach((listener) => listener())),
    onVisualSettingsChanged: (callback: () => void) => {
      listeners.add(callback);
      return () => listeners.delete(callback);
    },
  };
  return api as typeof api & Partial<DesktopAPI>;
}

function stored(): Record<string, unknown> | null {
  const text = localStorage.getItem(VISUAL_STORAGE_KEY);
  return text === null ? null : JSON.parse(text);
}

function newStore(bridge?: ReturnType<typeof fakeBridge>) {
  return createVisualSettingsStore({
    desktopAPI: () => bridge as DesktopAPI | undefined,
    eventTarget: window,
  });
}

beforeEach(() => localStorage.clear());

describe("reading the stored record", () => {
  it.each<[string, string | null, Partial<VisualSettings>]>([
    ["nothing stored", null, {}],
    ["a partial record", JSON.stringify({ keySize: 1.2, theme: "vana" }), { keySize: 1.2, theme: "vana" }],
    ["text that is not JSON", "{oops", {}],
    ["a JSON array", "[1,2]", {}],
    [
      "fields of the wrong type",
      JSON.stringify({ keySize: "big", showLabels: "yes", glowIntensity: null, keyShape: 3, scanlines: false }),
      { scanlines: false },
    ],
    ["a palette that is not an object", JSON.stringify({ categoryColors: "red" }), {}],
    [
      "key colours not in the program's colour form",
      JSON.stringify({ keyBaseColor: "transparent", keyBorderColor: "#12", keyLabelColor: "#ffffff80" }),
      { keyLabelColor: "#ffffff80" },
    ],
    [
      "palette colours not in the program's colour form",
      JSON.stringify({ categoryColors: { alpha: "url(x)", enter: "#00FF66cc", numpad: "#00c4cf ", made: "red" } }),
      { categoryColors: { alpha: "#00f5ff", enter: "#00FF66cc", numpad: "#00c4cf" } },
    ],
    ["numbers outside their slider's range", JSON.stringify({ keySize: 1e308, glowIntensity: -1 }), {}],
    ["numbers at the ends of their range", JSON.stringify({ keySize: 0.6, glowIntensity: 1 }), { keySize: 0.6, glowIntensity: 1 }],
  ])("%s", (_name, text, expected) => {
    if (text !== null) localStorage.setItem(VISUAL_STORAGE_KEY, text);
    const store = newStore();
    expect(store.getState().loaded).toBe(true);
    expect(store.getState().visual).toEqual({ ...DEFAULT_VISUAL_SETTINGS, ...expected });
  });

  it("a stored palette replaces the default one whole and keeps unknown fields", () => {
    localStorage.setItem(
      VISUAL_STORAGE_KEY,
      JSON.stringify({ categoryColors: { alpha: "#123456", numeric: 7 }, futureField: "x" }),
    );
    const visual = newStore().getState().visual as VisualSettings & { futureField?: string };
    // A category stored without a usable colour takes its default one.
    expect(visual.categoryColors).toEqual({ alpha: "#123456", numeric: "#00dde8" });
    expect(visual.futureField).toBe("x");
  });

  it("bad stored text keeps the record currently in force", () => {
    const store = newStore();
    store.getState().updateVisual({ keySize: 0.8 });
    localStorage.setItem(VISUAL_STORAGE_KEY, "not json");
    store.getState().reload();
    expect(store.getState().visual.keySize).toBe(0.8);
  });
});

describe("themes", () => {
  const keepers: Partial<VisualSettings> = { keyShape: "pill", keySize: 1.3, miniKeyboard: true, glowStyle: "pulse" };

  it.each(THEMES.filter((theme) => theme.id !== "custom").map((theme) => [theme.id, theme] as const))(
    "choosing %s lays its preset over the record and keeps the key look",
    (id, theme) => {
      const bridge = fakeBridge();
      const store = newStore(bridge);
      store.getState().updateVisual(keepers);
      bridge.notifyVisualSettingsChanged.mockClear();

      store.getState().applyTheme(id);
      const visual = store.getState().visual;
      expect(visual).toEqual({ ...DEFAULT_VISUAL_SETTINGS, ...keepers, ...theme.preset, theme: id });
      expect(stored()).toEqual(visual);
      expect(bridge.notifyVisualSettingsChanged).toHaveBeenCalledTimes(1);
    },
  );

  it("vana switches orbs off and keeps grid and scanlines on", () => {
    const store = newStore();
    store.getState().applyTheme("vana");
    const { backgroundGrid, backgroundOrbs, scanlines, categoryColors, keyBaseColor } = store.getState().visual;
    expect({ backgroundGrid, backgroundOrbs, scanlines, keyBaseColor }).toEqual({
      backgroundGrid: true,
      backgroundOrbs: false,
      scanlines: true,
      keyBaseColor: "#001a00",
    });
    expect(categoryColors.enter).toBe("#00ff66");
  });

  it("custom restores the default palette and keeps key colours and background switches", () => {
    const store = newStore();
    store.getState().applyTheme("rakta");
    store.getState().updateVisual({ keyBaseColor: "#222222", theme: "custom" });
    const before = store.getState().visual;
    store.getState().applyTheme("custom");
    expect(store.getState().visual).toEqual({ ...before, categoryColors: DEFAULT_CATEGORY_COLORS, theme: "custom" });
  });

  it("every preset palette covers all eleven categories", () => {
    for (const theme of THEMES) {
      expect(Object.keys(theme.preset.categoryColors ?? {}).sort(), theme.id).toEqual(
        Object.keys(DEFAULT_CATEGORY_COLORS).sort(),
      );
    }
  });
});

describe("updates and reset", () => {
  it("an update is shallow: a given palette replaces the whole palette", () => {
    const store = newStore();
    store.getState().updateVisual({ categoryColors: { alpha: "#ff0000" } });
    expect(store.getState().visual.categoryColors).toEqual({ alpha: "#ff0000" });
    expect((stored() as unknown as VisualSettings).categoryColors).toEqual({ alpha: "#ff0000" });
  });

  it("reset returns to the defaults, removes the stored record and announces it", () => {
    const bridge = fakeBridge();
    const store = newStore(bridge);
    store.getState().applyTheme("kesariya");
    store.getState().resetVisual();
    expect(store.getState().visual).toEqual(DEFAULT_VISUAL_SETTINGS);
    expect(stored()).toBeNull();
    expect(bridge.notifyVisualSettingsChanged).toHaveBeenCalledTimes(2);
  });

  it("a failing storage still updates the record in memory", () => {
    const store = createVisualSettingsStore({ storage: () => refusingStorage, desktopAPI: () => undefined, eventTarget: undefined });
    expect(store.getState().loaded).toBe(true);
    store.getState().updateVisual({ showLabels: false });
    expect(store.getState().visual.showLabels).toBe(false);
    store.getState().resetVisual();
    expect(store.getState().visual.showLabels).toBe(true);
  });
});

describe("two windows stay in step", () => {
  it("the broadcast makes the other window re-read, the sender keeps its record object", () => {
    const bridge = fakeBridge();
    const main = newStore(bridge);
    const overlay = newStore(bridge);
    main.getState().applyTheme("indralok");
    expect(overlay.getState().visual).toEqual(main.getState().visual);

    const mainRecord = main.getState().visual;
    bridge.notifyVisualSettingsChanged();
    expect(main.getState().visual).toBe(mainRecord);

    main.getState().resetVisual();
    expect(overlay.getState().visual).toEqual(DEFAULT_VISUAL_SETTINGS);
  });

  it("without a bridge the storage notification alone carries the change", () => {
    const main = newStore();
    const overlay = newStore();
    main.getState().updateVisual({ keyShape: "chamfer" });
    expect(overlay.getState().visual.keyShape).toBe("rounded");

    window.dispatchEvent(new StorageEvent("storage", { key: "some-other-key" }));
    expect(overlay.getState().visual.keyShape).toBe("rounded");
    window.dispatchEvent(new StorageEvent("storage", { key: VISUAL_STORAGE_KEY }));
    expect(overlay.getState().visual.keyShape).toBe("chamfer");
  });
});
