import { useEffect, useState } from "react";
import type { HookState } from "../shell/bridgeTypes";
import { getDesktopAPI } from "../shell/desktopAPI";

/**
 * The host's listener state, asked for once when the calling panel is shown (the
 * listener is chosen at start and does not change while a panel is open).
 * Undefined until answered, and outside the desktop program.
 */
export function useHookState(): HookState | undefined {
  const [state, setState] = useState<HookState | undefined>(undefined);
  useEffect(() => {
    let active = true;
    const api = getDesktopAPI();
    if (!api?.getHookState) return;
    api.getHookState().then(
      (answer) => {
        if (active && answer && typeof answer === "object") setState(answer);
      },
      () => {
        /* no host: nothing to say about its listener */
      },
    );
    return () => {
      active = false;
    };
  }, []);
  return state;
}
