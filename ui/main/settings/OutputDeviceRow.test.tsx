import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBridge, type FakeBridge } from "../../testing/fakeBridge";
import { FakeNativeHost } from "../../testing/FakeNativeHost";
import { SettingsPanel } from "./SettingsPanel";
import { useAudioSettings } from "../../audio/settings/useAudioSettings";
import { useOutputDeviceUpkeep } from "../../audio/output/useOutputDeviceUpkeep";
import { NO_OUTPUT_DEVICES, OUTPUT_DEVICES_EVENT, useOutputDeviceStore } from "../../audio/output/outputDevices";
import { soundEngine } from "../../audio/engine/SoundEngine";
import { OUTPUT_DEVICE_UNAVAILABLE } from "./OutputDeviceRow";

/** The problem line a row shows (the control it describes reads it out). */
const shownProblem = () => document.querySelector(".ctl-problem") as HTMLElement;

// The main page's pieces that concern the device: the upkeep that tells the host, and the panel.
function Page() {
  useOutputDeviceUpkeep(useAudioSettings((state) => state.settings.outputDevice));
  return <SettingsPanel />;
}

const select = () => screen.getByRole("combobox", { name: "Output Device" }) as HTMLSelectElement;
const sent = (host: FakeNativeHost) => host.received.filter((m) => m.startsWith("output"));

describe("output device row", () => {
  let bridge: FakeBridge;
  let host: FakeNativeHost;

  beforeEach(() => {
    bridge = installFakeBridge();
    host = new FakeNativeHost();
    host.outputDevices.devices = [
      { name: "speakers", description: "Built-in Audio" },
      { name: "usb", description: "USB Headset" },
    ];
    vi.stubGlobal("webkit", { messageHandlers: { sonitapAudio: { postMessage: (m: string) => host.post(m) } } });
    useAudioSettings.getState().resetSettings();
    useOutputDeviceStore.setState({ devices: { ...NO_OUTPUT_DEVICES } });
  });
  afterEach(() => {
    bridge.uninstall();
    vi.unstubAllGlobals();
    soundEngine.outputNotice = null;
  });

  it("lists the system default first, then the devices, and the choice is stored and sent", async () => {
    useAudioSettings.getState().updateSettings({ outputDevice: "speakers" });
    render(<Page />);
    // The stored choice reaches the host at start.
    await waitFor(() => expect(select().disabled).toBe(false));
    expect(sent(host)).toEqual(["output speakers"]);
    expect([...select().options].map((o) => o.text)).toEqual(["System default", "Built-in Audio", "USB Headset"]);
    expect(select().value).toBe("speakers");

    fireEvent.change(select(), { target: { value: "usb" } });
    expect(useAudioSettings.getState().settings.outputDevice).toBe("usb");
    expect(JSON.parse(localStorage.getItem("brimtone-settings")!).outputDevice).toBe("usb");
    await waitFor(() => expect(sent(host)).toEqual(["output speakers", "output usb"]));

    fireEvent.change(select(), { target: { value: "" } });
    await waitFor(() => expect(sent(host).at(-1)).toBe("output"));
    expect(host.outputDevices.chosen).toBe("");
  });

  it("keeps a device that went away chosen and says the default plays", async () => {
    useAudioSettings.getState().updateSettings({ outputDevice: "usb" });
    render(<Page />);
    await waitFor(() => expect(select().value).toBe("usb"));
    expect(document.querySelector(".ctl-problem")).toBeNull();

    act(() =>
      bridge.hostEmit(OUTPUT_DEVICES_EVENT, {
        available: true,
        devices: [{ name: "speakers", description: "Built-in Audio" }],
        chosen: "usb",
        chosenDescription: "USB Headset",
        playing: "speakers",
        gone: true,
      }),
    );
    expect(shownProblem().textContent).toBe(
      "Output device \u201CUSB Headset\u201D is gone: playing on the system default",
    );
    expect(select().value).toBe("usb");
    expect(select().selectedOptions[0].text).toBe("USB Headset (disconnected)");
  });

  it("is shown but not usable while the web view plays", async () => {
    soundEngine.outputNotice = "No sound server: playing through the web view";
    render(<Page />);
    await waitFor(() => expect(sent(host).length).toBe(1));
    expect(select().disabled).toBe(true);
    expect(screen.getByText(OUTPUT_DEVICE_UNAVAILABLE)).toBeTruthy();
  });

  it("is not there in a plain browser", () => {
    vi.unstubAllGlobals();
    render(<Page />);
    expect(screen.queryByRole("combobox", { name: "Output Device" })).toBeNull();
  });
});
