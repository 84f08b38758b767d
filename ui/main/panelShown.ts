import { createContext, useContext, useEffectEvent, useLayoutEffect, useRef } from "react";

/** Whether the panel around is the open tab's; true outside any tab. */
export const PanelShownContext = createContext(true);

/** Whether this panel's tab is open: a panel behind another tab stays built, undrawn. */
export function usePanelShown(): boolean {
  return useContext(PanelShownContext);
}

/**
 * Calls `reset` each time the panel's tab is opened again, before the panel is drawn;
 * not when the panel is first built. Panels stay built behind other tabs (`TabPanel`):
 * this is where one starts afresh what a newly built panel would show.
 */
export function useShownAgain(reset: () => void) {
  const shown = usePanelShown();
  const onShownAgain = useEffectEvent(reset);
  const wasShown = useRef(shown);
  // A layout effect: its state changes are drawn in the same frame as the panel.
  useLayoutEffect(() => {
    if (shown && !wasShown.current) onShownAgain();
    wasShown.current = shown;
  }, [shown]);
}
