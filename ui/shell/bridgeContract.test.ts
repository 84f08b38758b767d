import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "../testing/fakeBridge";
import { BRIDGE_COMMANDS, BRIDGE_EVENTS, commandProblems, payloadProblems } from "./bridgeContract";
import { getDesktopAPI, notifyRendererReady, type DesktopAPI } from "./desktopAPI";

// One call of every method of the client, with arguments of the right kinds.
function callEveryMethod(api: DesktopAPI) {
  const sample: Record<string, unknown[]> = {
    close: [true],
    removePack: ["p"],
    getPack: ["p"],
    exportPack: ["p"],
    setMuteShortcut: ["Ctrl+Alt+M"],
    setAutoMuteApps: [["a"]],
    setStatusProfiles: [[{ id: "a", name: "A" }]],
    setStatusActiveProfile: ["a"],
    openRecordingInput: [""],
    startPackTake: [""],
    previewRecordedKey: ["KeyA"],
    saveRecordedPack: ["Mine", "me"],
  };
  for (const [name, method] of Object.entries(api) as [string, (...args: unknown[]) => unknown][]) {
    const args = sample[name] ?? (method.length > 0 && !name.startsWith("on") ? [true] : []);
    const result = name.startsWith("on") ? method(() => {}) : method(...args);
    if (result instanceof Promise) result.catch(() => {});
  }
}

describe("the bridge contract", () => {
  let bridge: FakeBridge;
  afterEach(() => bridge.uninstall());

  it("is what the page's client uses: every command, every host event it listens to, every page event", () => {
    bridge = installFakeBridge();
    callEveryMethod(getDesktopAPI()!);
    notifyRendererReady();
    const invoked = new Set(bridge.invocations.map((call) => call.command));
    expect([...invoked].sort()).toEqual(BRIDGE_COMMANDS.map((c) => c.name).sort());
    const pageEvents = BRIDGE_EVENTS.filter((e) => e.from === "page").map((e) => e.name);
    expect(new Set(bridge.emitted.map((e) => e.event))).toEqual(new Set(pageEvents));
    // The audio output's own events are heard by the sound side (the native audio context,
    // the output device store), not by this client.
    const heardElsewhere = new Set(["native-audio-state", "output-devices-changed"]);
    const hostEvents = BRIDGE_EVENTS.filter((e) => e.from === "host" && !heardElsewhere.has(e.name));
    for (const event of hostEvents) expect(bridge.listenerCount(event.name), event.name).toBeGreaterThan(0);
  });

  it("names what is wrong with a command or a payload", () => {
    const cases: Array<[string[], string[]]> = [
      [commandProblems("set_muted", { muted: true }), []],
      [commandProblems("window_minimize"), []],
      [commandProblems("set_volume", { volume: 1 }), ['"set_volume" is not a command of the bridge']],
      [commandProblems("set_muted", { muted: "yes" }), ['"set_muted" needs "muted" as boolean']],
      [commandProblems("set_muted", { mute: true }), ['"set_muted" takes no argument "mute"', '"set_muted" needs "muted" as boolean']],
      [commandProblems("set_status_profiles", { profiles: [{ id: "a" }] }), ['"set_status_profiles" needs "profiles" as profile-list']],
      [payloadProblems("global-capture-state", { running: true }, "host"), []],
      [payloadProblems("global-key", { type: "keydown", code: "KeyA", keycode: 65, rawcode: 30 }, "host"), []],
      [payloadProblems("global-capture-state", {}, "host"), ['"global-capture-state" lacks "running"']],
      [payloadProblems("global-capture-state", { running: 1 }, "host"), ['"global-capture-state" has "running" that is not boolean']],
      [payloadProblems("mute-state", { muted: true, reason: "user", cue: false, extra: 1 }, "host"), ['"mute-state" has no field "extra"']],
      [payloadProblems("renderer-ready", undefined, "host"), ['"renderer-ready" is sent by the page, not the host']],
      [payloadProblems("renderer-ready", undefined, "page"), []],
    ];
    for (const [found, expected] of cases) expect(found).toEqual(expected);
  });
});
