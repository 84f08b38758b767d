import { describe, expect, it } from "vitest";
import {
  MAX_OUTPUT_DEVICE_NAME,
  isOutputDeviceName,
  outputDeviceGoneNote,
  outputDeviceOptions,
  readOutputDevices,
} from "./outputDevices";
import { mergeStoredSettings } from "../settings/useAudioSettings";

const listed = {
  available: true,
  devices: [
    { name: "speakers", description: "Built-in Audio" },
    { name: "usb", description: "USB Headset" },
  ],
  chosen: "usb",
  chosenDescription: "USB Headset",
  playing: "usb",
  gone: false,
};

describe("output devices", () => {
  it.each([
    ["", true],
    ["alsa_output.pci-0000_00_1f.3.analog-stereo", true],
    ["x".repeat(MAX_OUTPUT_DEVICE_NAME), true],
    ["x".repeat(MAX_OUTPUT_DEVICE_NAME + 1), false],
    ["two\nlines", false],
    [" padded ", false],
    [42, false],
    [null, false],
  ])("%j is a name that may be stored: %s", (value, ok) => {
    expect(isOutputDeviceName(value)).toBe(ok);
  });

  it.each([
    ["a string", "usb", "usb"],
    ["a number", 3, ""],
    ["a name too long", "x".repeat(MAX_OUTPUT_DEVICE_NAME + 1), ""],
    ["a control character", "usb\u0007", ""],
  ])("a stored choice that is %s reads as %j", (_what, stored, read) => {
    expect(mergeStoredSettings({ outputDevice: stored }).outputDevice).toBe(read);
  });

  it("reads a malformed answer as nothing known, field by field", () => {
    expect(readOutputDevices(null).available).toBe(false);
    const read = readOutputDevices({
      available: "yes",
      devices: [{ name: "a", description: 5 }, { description: "no name" }, "x", null],
      chosen: 7,
      gone: 1,
    });
    expect(read).toEqual({
      available: false,
      devices: [{ name: "a", description: "" }],
      chosen: "",
      chosenDescription: "",
      playing: "",
      gone: false,
    });
  });

  it("lists the system default first, then the devices by description", () => {
    expect(outputDeviceOptions(listed).map((o) => o.label)).toEqual(["System default", "Built-in Audio", "USB Headset"]);
    expect(outputDeviceGoneNote(listed)).toBeNull();
  });

  it("keeps a chosen device that is gone in the list and names it in the note", () => {
    const gone = { ...listed, devices: [listed.devices[0]], playing: "speakers", gone: true };
    expect(outputDeviceOptions(gone).map((o) => [o.value, o.label])).toEqual([
      ["", "System default"],
      ["speakers", "Built-in Audio"],
      ["usb", "USB Headset (disconnected)"],
    ]);
    expect(outputDeviceGoneNote(gone)).toBe("Output device \u201CUSB Headset\u201D is gone: playing on the system default");
    // Never seen since the start: named by its name.
    expect(outputDeviceGoneNote({ ...gone, chosenDescription: "" })).toContain("\u201Cusb\u201D");
  });
});
