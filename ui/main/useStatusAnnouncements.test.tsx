import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { useAnnouncement } from "../controls/announcer";
import { NO_OUTPUT_DEVICES, useOutputDeviceStore } from "../audio/output/outputDevices";
import { usePacks } from "../audio/packs/usePacks";
import type { DesktopAPI } from "../shell/desktopAPI";
import { userPack } from "../testing/userPack";
import { useStatusAnnouncements } from "./useStatusAnnouncements";

/** A bridge client that only carries the packs-changed message, which the test sends. */
function packsBridge() {
  let send: (payload: unknown) => void = () => {};
  const api = {
    onPacksChanged: (callback: (payload: unknown) => void) => {
      send = callback;
      return () => {};
    },
  } as unknown as DesktopAPI;
  return { api, send: (payload: unknown) => send(payload) };
}

const said = () => useAnnouncement.getState();

afterEach(() => {
  usePacks.setState({ packs: [], message: null, exported: null });
  useOutputDeviceStore.setState({ devices: { ...NO_OUTPUT_DEVICES } });
});

describe("status announcements", () => {
  it("says each change once, and nothing for the state found at start-up", async () => {
    usePacks.setState({ message: "Pack not imported: old" });
    const { api, send } = packsBridge();
    renderHook(() => useStatusAnnouncements(api));
    const quiet = said().serial;
    expect(said().text).not.toBe("Pack not imported: old");

    act(() => usePacks.setState({ message: "Pack not imported: big.wav is larger than 50 MB" }));
    expect(said()).toEqual({ text: "Pack not imported: big.wav is larger than 50 MB", serial: quiet + 1 });
    // The same state again says nothing more.
    act(() => usePacks.setState({ message: "Pack not imported: big.wav is larger than 50 MB" }));
    expect(said().serial).toBe(quiet + 1);

    act(() =>
      useOutputDeviceStore.setState({
        devices: { ...NO_OUTPUT_DEVICES, available: true, chosen: "usb", chosenDescription: "USB Headset", gone: true },
      }),
    );
    expect(said().text).toBe("Output device \u201CUSB Headset\u201D is gone: playing on the system default");

    act(() => usePacks.setState({
        packs: [{ ...userPack("thock", { name: "Thock" }), keyCount: 1, mouseSounds: [], problemCount: 0, revision: 1 }],
      }));
    await act(async () => send({ packs: [], imported: "pack:thock" }));
    expect(said()).toEqual({ text: "Pack imported: Thock", serial: quiet + 3 });
  });
});
