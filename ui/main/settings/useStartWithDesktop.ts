import { useCallback, useEffect, useRef, useState } from "react";
import type { DesktopAPI } from "../../shell/desktopAPI";
import { useShownAgain } from "../panelShown";

export interface StartWithDesktopState {
  enabled: boolean;
  /** Why the switch is not in the state the user asked for, in the host's words. */
  message?: string;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * The "Start with Desktop" switch. The autostart entry belongs to the host, so the state is
 * read back from it each time the panel opens and after every change; a failed change
 * shows the host's message and leaves the switch where the file leaves it.
 */
export function useStartWithDesktop(api: DesktopAPI | undefined) {
  const [state, setState] = useState<StartWithDesktopState>({ enabled: false });
  // Only the answer to the latest request may set the switch.
  const latest = useRef(0);

  const readBack = useCallback(() => {
    if (!api?.getStartWithDesktop) return;
    const request = ++latest.current;
    api.getStartWithDesktop().then(
      (enabled) => request === latest.current && setState({ enabled }),
      (error) => request === latest.current && setState({ enabled: false, message: messageOf(error) }),
    );
  }, [api]);

  useEffect(() => {
    readBack();
    // Switched in the status-area icon's menu meanwhile.
    const off = api?.onStartWithDesktopChanged?.(({ enabled }) => {
      latest.current++;
      setState({ enabled: enabled === true });
    });
    return () => {
      latest.current++;
      off?.();
    };
  }, [api, readBack]);
  // The file may have changed while another tab was open.
  useShownAgain(readBack);

  const setEnabled = useCallback(
    (enabled: boolean) => {
      if (!api?.setStartWithDesktop) return;
      const request = ++latest.current;
      setState({ enabled });
      api.setStartWithDesktop(enabled).then(
        (now) => request === latest.current && setState({ enabled: now }),
        (error) => request === latest.current && setState({ enabled: !enabled, message: messageOf(error) }),
      );
    },
    [api],
  );

  return { ...state, available: Boolean(api?.setStartWithDesktop), setEnabled };
}
