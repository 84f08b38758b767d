import { SelectRow } from "../../controls/SelectRow";
import { outputDeviceGoneNote, outputDeviceOptions, useOutputDeviceStore } from "../../audio/output/outputDevices";
import { useOutputNotice } from "../../audio/output/useOutputNotice";

export const OUTPUT_DEVICE_LABEL = "Output Device";
export const OUTPUT_DEVICE_DESCRIPTION = "Where Sonitap plays: speakers, headphones or another output of the desktop";
/** Why the list cannot be used while the web view plays (it always plays on the system default). */
export const OUTPUT_DEVICE_UNAVAILABLE = "Needs the desktop's sound server: the web view plays on the system default";

interface OutputDeviceRowProps {
  chosen: string;
  onChange: (name: string) => void;
}

/**
 * The sound server's devices, "System default" first. A chosen device that is gone stays
 * chosen (it is used again when it comes back) and a note says the default plays meanwhile.
 */
export function OutputDeviceRow({ chosen, onChange }: OutputDeviceRowProps) {
  const devices = useOutputDeviceStore((state) => state.devices);
  // While the engine plays through the web view, the host's devices do not apply.
  const webViewPlays = useOutputNotice() !== null;
  const usable = devices.available && !webViewPlays;
  const shown = { ...devices, chosen };
  const gone = usable && devices.chosen === chosen ? outputDeviceGoneNote(devices) : null;
  return (
    <SelectRow
      label={OUTPUT_DEVICE_LABEL}
      description={OUTPUT_DEVICE_DESCRIPTION}
      hint={usable ? (gone ?? undefined) : OUTPUT_DEVICE_UNAVAILABLE}
      hintIsProblem={gone !== null}
      disabled={!usable}
      value={chosen}
      options={outputDeviceOptions(shown)}
      onChange={onChange}
    />
  );
}
