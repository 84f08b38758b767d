import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../testing/fakeBridge";
import { DEFAULT_AUDIO_SETTINGS } from "../settings/audioSettings";
import { useAudioSettings } from "../settings/useAudioSettings";
import { usePacks } from "./usePacks";

let bridge: FakeBridge | undefined;
let stop: (() => void) | undefined;

// A pack as the host lists it, and as it answers "get_pack" for it.
const hostPack = (folder: string, name = folder) => ({
  id: `pack:${folder}`,
  folder,
  name,
  kind: "single",
  keyCount: 2,
  mouseSounds: ["left", "middle"],
  problems: ["a.wav is missing"],
  problemCount: 300,
  revision: 1,
});
const fullPack = (folder: string) => ({
  ...hostPack(folder),
  press: [],
  release: [],
  keys: { KeyA: { press: [{ file: "sound.ogg", start: 0, duration: 80 }] }, Escape: { press: [] }, KeyB: "x" },
});

const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

beforeEach(() => {
  usePacks.setState({ packs: [], broken: [], loaded: false, message: null, exported: null, importing: null });
  useAudioSettings.getState().resetSettings();
});

afterEach(() => {
  stop?.();
  stop = undefined;
  bridge?.uninstall();
  bridge = undefined;
});

describe("usePacks", () => {
  it("has no packs in an ordinary browser, and a stored pack choice falls back to the default profile", () => {
    useAudioSettings.getState().updateSettings({ activeProfile: "pack:gone" });
    stop = usePacks.getState().start();
    expect(usePacks.getState()).toMatchObject({ packs: [], loaded: true });
    expect(useAudioSettings.getState().settings.activeProfile).toBe(DEFAULT_AUDIO_SETTINGS.activeProfile);
  });

  it("lists the host's packs, keeps a choice that exists and follows imports, refusals and removals", async () => {
    bridge = installFakeBridge();
    bridge.answers.set("list_packs", [hostPack("clicky", "Clicky"), { folder: "bad" }]);
    useAudioSettings.getState().updateSettings({ activeProfile: "pack:clicky" });
    stop = usePacks.getState().start();
    await flush();
    const [pack] = usePacks.getState().packs;
    expect(usePacks.getState().packs).toHaveLength(1);
    expect(pack).toMatchObject({ id: "pack:clicky", name: "Clicky", kind: "single", gain: 1, keyCount: 2 });
    expect(pack).toMatchObject({ mouseSounds: ["left"], problems: ["a.wav is missing"], problemCount: 300 });
    // The sounds come one pack at a time, on request.
    bridge.answers.set("get_pack", fullPack("clicky"));
    const full = await usePacks.getState().loadPack(pack);
    expect(bridge.calls("get_pack")).toEqual([{ folder: "clicky" }]);
    expect(full?.keys).toEqual({ KeyA: { press: [{ file: "sound.ogg", start: 0, duration: 80 }] }, Escape: { press: [] } });
    bridge.answers.set("get_pack", new Error("no installed pack"));
    await expect(usePacks.getState().loadPack(pack)).resolves.toBeUndefined();
    expect(useAudioSettings.getState().settings.activeProfile).toBe("pack:clicky");

    usePacks.getState().importPack();
    expect(bridge.calls("import_pack")).toHaveLength(1);
    bridge.hostEmit("packs-changed", { packs: [hostPack("clicky", "Clicky"), hostPack("thock")], imported: "pack:thock" });
    expect(usePacks.getState().packs.map((p) => p.id)).toEqual(["pack:clicky", "pack:thock"]);
    // An unchanged pack keeps its object, so the active one is not loaded again.
    expect(usePacks.getState().packs[0]).toBe(pack);
    // A folder that cannot be loaded is listed apart, with its reason.
    bridge.hostEmit("packs-changed", { packs: [hostPack("clicky"), hostPack("thock"), { folder: "bad one", error: "why" }] });
    expect(usePacks.getState().broken).toEqual([{ id: "pack:bad one", folder: "bad one", name: "bad one", error: "why" }]);
    expect(usePacks.getState().packs).toHaveLength(2);
    bridge.hostEmit("packs-changed", { packs: [hostPack("clicky"), hostPack("thock")], error: "Pack not imported: x" });
    expect(usePacks.getState().message).toBe("Pack not imported: x");

    bridge.answers.set("remove_pack", [hostPack("thock")]);
    await usePacks.getState().removePack("clicky");
    expect(bridge.calls("remove_pack")).toEqual([{ folder: "clicky" }]);
    expect(usePacks.getState().packs.map((p) => p.id)).toEqual(["pack:thock"]);
    // Removing the chosen pack goes back to the default profile, and says so.
    expect(useAudioSettings.getState().settings.activeProfile).toBe(DEFAULT_AUDIO_SETTINGS.activeProfile);
    expect(usePacks.getState().message).toMatch(/^The chosen pack clicky is no longer installed: .+ plays instead$/);
  });

  it("waits for the listing while the host reads the packs folder, and says why a stored pack cannot play", async () => {
    bridge = installFakeBridge();
    bridge.answers.set("list_packs", new Error("the packs folder is still being read"));
    useAudioSettings.getState().updateSettings({ activeProfile: "pack:huge" });
    stop = usePacks.getState().start();
    await flush();
    expect(usePacks.getState().loaded).toBe(false);
    expect(useAudioSettings.getState().settings.activeProfile).toBe("pack:huge");
    bridge.hostEmit("packs-changed", {
      packs: [hostPack("clicky"), { id: "pack:huge", folder: "huge", name: "huge", error: "the pack's audio lasts more than 600 s" }],
    });
    expect(usePacks.getState().loaded).toBe(true);
    expect(useAudioSettings.getState().settings.activeProfile).toBe(DEFAULT_AUDIO_SETTINGS.activeProfile);
    expect(usePacks.getState().message).toMatch(
      /^The chosen pack huge cannot be played \(the pack's audio lasts more than 600 s\): .+ plays instead$/,
    );
  });

  it("shows the running import's progress until its outcome, and cancels it on request", async () => {
    bridge = installFakeBridge();
    bridge.answers.set("list_packs", []);
    bridge.answers.set("cancel_pack_import", true);
    stop = usePacks.getState().start();
    await flush();
    bridge.hostEmit("pack-import-progress", { source: "thock.zip", percent: 40 });
    expect(usePacks.getState().importing).toEqual({ source: "thock.zip", percent: 40, exporting: false });
    bridge.hostEmitMalformed("pack-import-progress", { source: "thock.zip", percent: "x" });
    expect(usePacks.getState().importing).toEqual({ source: "thock.zip", percent: 40, exporting: false });
    // A drop while it runs is answered with a notice; the import goes on.
    bridge.hostEmit("packs-changed", { packs: [], notice: "A pack is being imported or exported: b.zip was not imported" });
    expect(usePacks.getState()).toMatchObject({ importing: { percent: 40 }, message: expect.stringMatching(/b\.zip was not imported/) });

    usePacks.getState().cancelImport();
    expect(bridge.calls("cancel_pack_import")).toHaveLength(1);
    bridge.hostEmit("packs-changed", { packs: [], cancelled: true });
    expect(usePacks.getState()).toMatchObject({ importing: null });

    bridge.hostEmit("pack-import-progress", { source: "big.zip", percent: 0 });
    bridge.hostEmit("packs-changed", { packs: [], error: "Pack not imported: big.wav is larger than 50 MB" });
    expect(usePacks.getState()).toMatchObject({ importing: null, message: "Pack not imported: big.wav is larger than 50 MB" });

    // The next import, dropped this time, clears the old refusal as it starts; an export
    // shows the same card and ends with where the .zip went.
    bridge.hostEmit("pack-import-progress", { source: "good.zip", percent: 0 });
    expect(usePacks.getState().message).toBeNull();
    bridge.hostEmit("packs-changed", { packs: [hostPack("good")], imported: "pack:good" });
    bridge.hostEmit("pack-import-progress", { source: "good.zip", percent: 10, exporting: true });
    expect(usePacks.getState().importing).toEqual({ source: "good.zip", percent: 10, exporting: true });
    bridge.hostEmit("packs-changed", { packs: [hostPack("good")], exported: "/tmp/good.zip" });
    expect(usePacks.getState()).toMatchObject({ importing: null, exported: "/tmp/good.zip", message: null });
  });
});
