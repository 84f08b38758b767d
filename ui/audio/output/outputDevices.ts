/**
 * The sound server's output devices as the host's native audio service reports them, and
 * the user's choice of one. The choice belongs to the host's output (the web view's own
 * audio always plays on the system default), so it travels on the audio channel: "outputs"
 * asks for the list, "output NAME" chooses ("output" alone: the system default), and the
 * host announces every later change as OUTPUT_DEVICES_EVENT with the same answer.
 */
import { create } from "zustand";
import { onHostEvent } from "../../shell/desktopAPI";
import { type AudioChannel, findNativeChannel, protocolLine } from "../native/protocol";

export const OUTPUT_DEVICES_EVENT = "output-devices-changed";
export const SYSTEM_DEFAULT_LABEL = "System default";
/** Longest device name stored or sent; the host refuses longer ones. */
export const MAX_OUTPUT_DEVICE_NAME = 512;

export interface OutputDevice {
  name: string;
  description: string;
}

export interface OutputDevices {
  /** The host's output runs on a sound server and knows its devices. */
  available: boolean;
  devices: OutputDevice[];
  /** The chosen device's name; "" for the system default. */
  chosen: string;
  /** Its description as last listed ("" when never seen). */
  chosenDescription: string;
  /** The device the sound plays on now. */
  playing: string;
  /** The chosen device is not there: the system default plays until it comes back. */
  gone: boolean;
}

export const NO_OUTPUT_DEVICES: Readonly<OutputDevices> = Object.freeze({
  available: false,
  devices: [],
  chosen: "",
  chosenDescription: "",
  playing: "",
  gone: false,
});

/**
 * A device name that may be stored and sent: "" (the system default) or a name of at most
 * MAX_OUTPUT_DEVICE_NAME characters without control characters or spaces at either end.
 */
export function isOutputDeviceName(value: unknown): value is string {
  return (
    typeof value === "string" &&
    value.length <= MAX_OUTPUT_DEVICE_NAME &&
    value === value.trim() &&
    !/[\u0000-\u001f\u007f]/.test(value)
  );
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

/** The host's answer, read field by field: anything missing or malformed reads as nothing. */
export function readOutputDevices(value: unknown): OutputDevices {
  if (value === null || typeof value !== "object") return { ...NO_OUTPUT_DEVICES };
  const reply = value as Record<string, unknown>;
  const devices = Array.isArray(reply.devices)
    ? reply.devices.flatMap((d: unknown) => {
        const device = d as Record<string, unknown> | null;
        return device && typeof device.name === "string" && device.name !== ""
          ? [{ name: device.name, description: text(device.description) }]
          : [];
      })
    : [];
  return {
    available: reply.available === true,
    devices,
    chosen: text(reply.chosen),
    chosenDescription: text(reply.chosenDescription),
    playing: text(reply.playing),
    gone: reply.gone === true,
  };
}

/** What the device is called on screen: its description, else its name. */
function deviceLabel(state: OutputDevices): string {
  return state.chosenDescription || state.chosen;
}

/** The note shown while the chosen device is gone, or null. */
export function outputDeviceGoneNote(state: OutputDevices): string | null {
  return state.gone ? `Output device \u201C${deviceLabel(state)}\u201D is gone: playing on the system default` : null;
}

/** The list's entries: "System default" first, then the devices by description. */
export function outputDeviceOptions(state: OutputDevices): { value: string; label: string }[] {
  const options = [
    { value: "", label: SYSTEM_DEFAULT_LABEL },
    ...state.devices.map((d) => ({ value: d.name, label: d.description || d.name })),
  ];
  // A chosen device that is gone stays chosen, and so stays in the list.
  if (state.chosen && !state.devices.some((d) => d.name === state.chosen))
    options.push({ value: state.chosen, label: `${deviceLabel(state)} (disconnected)` });
  return options;
}

interface OutputDeviceStore {
  devices: OutputDevices;
}

/** The host's last word on the devices. */
export const useOutputDeviceStore = create<OutputDeviceStore>()(() => ({ devices: { ...NO_OUTPUT_DEVICES } }));

function take(value: unknown): void {
  useOutputDeviceStore.setState({ devices: readOutputDevices(value) });
}

/** Asks the host to play on `name` ("": the system default); the store takes its answer. */
export async function chooseOutputDevice(name: string, channel: AudioChannel | null = findNativeChannel()): Promise<void> {
  if (!channel || !isOutputDeviceName(name)) return;
  try {
    take(await channel.post(name ? protocolLine("output", name) : protocolLine("output")));
  } catch {
    /* the host keeps its previous choice; its next announcement corrects the store */
  }
}

/** Follows the host's announcements in the store; returns the unsubscribe. */
export function followOutputDevices(): () => void {
  return onHostEvent<unknown>(OUTPUT_DEVICES_EVENT, take);
}
