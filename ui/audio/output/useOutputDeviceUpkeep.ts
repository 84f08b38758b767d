import { useEffect } from "react";
import { chooseOutputDevice, followOutputDevices } from "./outputDevices";
import { findNativeChannel } from "../native/protocol";

/**
 * Keeps the host's output on the stored device: told at start and at every change, and
 * the host's announcements (devices arriving or leaving) followed for the settings row.
 */
export function useOutputDeviceUpkeep(chosen: string): void {
  useEffect(() => (findNativeChannel() ? followOutputDevices() : undefined), []);
  useEffect(() => {
    void chooseOutputDevice(chosen);
  }, [chosen]);
}
