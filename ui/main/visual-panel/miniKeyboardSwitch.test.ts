import { describe, expect, it } from "vitest";
import { setMiniKeyboard } from "./miniKeyboardSwitch";

function flip(value: boolean, audio: { globalCapture?: boolean; keepMiniKeyboardOnClose: boolean }) {
  const calls: string[] = [];
  setMiniKeyboard(value, {
    audio,
    updateVisual: (changes) => calls.push(`visual ${JSON.stringify(changes)}`),
    updateSettings: (changes) => calls.push(`audio ${JSON.stringify(changes)}`),
    desktopAPI: {
      setMiniKeyboardOverlayVisible: (visible) => calls.push(`host overlay ${visible}`),
      setKeepMiniKeyboardOnClose: (enabled) => calls.push(`host keep ${enabled}`),
      setGlobalCapture: (enabled) => calls.push(`host capture ${enabled}`),
    },
  });
  return calls;
}

describe("floating mini keyboard switch", () => {
  it.each([
    [
      "on with capture off turns capture on and tells the host",
      true,
      { globalCapture: false, keepMiniKeyboardOnClose: false },
      [
        'visual {"miniKeyboard":true}',
        "host overlay true",
        "host keep false",
        'audio {"globalCapture":true}',
        "host capture true",
      ],
    ],
    [
      "on with capture on leaves capture alone and passes keep-on-close through",
      true,
      { globalCapture: true, keepMiniKeyboardOnClose: true },
      ['visual {"miniKeyboard":true}', "host overlay true", "host keep true"],
    ],
    [
      "on with capture missing counts capture as on",
      true,
      { keepMiniKeyboardOnClose: false },
      ['visual {"miniKeyboard":true}', "host overlay true", "host keep false"],
    ],
    [
      "off clears keep-on-close and tells the host not to keep the overlay",
      false,
      { globalCapture: false, keepMiniKeyboardOnClose: true },
      ['visual {"miniKeyboard":false}', "host overlay false", "host keep false", 'audio {"keepMiniKeyboardOnClose":false}'],
    ],
    [
      "off with keep-on-close already off writes no audio setting",
      false,
      { globalCapture: true, keepMiniKeyboardOnClose: false },
      ['visual {"miniKeyboard":false}', "host overlay false", "host keep false"],
    ],
  ])("%s", (_name, value, audio, expected) => {
    expect(flip(value, audio)).toEqual(expected);
  });

  it("still writes the settings without a host", () => {
    const written: unknown[] = [];
    setMiniKeyboard(true, {
      audio: { globalCapture: false, keepMiniKeyboardOnClose: false },
      updateVisual: (changes) => written.push(changes),
      updateSettings: (changes) => written.push(changes),
      desktopAPI: undefined,
    });
    expect(written).toEqual([{ miniKeyboard: true }, { globalCapture: true }]);
  });
});
