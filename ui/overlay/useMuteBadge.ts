import { useEffect, useState } from "react";
import { muteLabel } from "../audio/engine/muteState";
import { getDesktopAPI } from "../shell/desktopAPI";
import type { MuteStatePayload } from "../shell/bridgeTypes";

/** "MUTED" or "AUTO-MUTED" while the host's mute switch is on, else null; only while shown. */
export function useMuteBadge(enabled: boolean): string | null {
  const [label, setLabel] = useState<string | null>(null);
  useEffect(() => {
    const api = getDesktopAPI();
    if (!enabled || !api?.onMuteState) return;
    let active = true;
    const apply = (payload: MuteStatePayload) => {
      if (active && payload && typeof payload.muted === "boolean") setLabel(muteLabel(payload));
    };
    const off = api.onMuteState(apply);
    api.getMuteState().then(apply, () => {});
    return () => {
      active = false;
      off();
    };
  }, [enabled]);
  return label;
}
