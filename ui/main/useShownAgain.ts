import { useEffectEvent, useLayoutEffect, useRef } from "react";

/**
 * Calls `reset` each time the panel's tab is shown again, before the panel is drawn;
 * not when the panel is first built. A tab's panel is kept, hidden, while another tab
 * is open (MainInterface's `TabPanel`), and its effects are off meanwhile: this is
 * where it starts afresh what a newly built panel would show.
 */
export function useShownAgain(reset: () => void) {
  const onShownAgain = useEffectEvent(reset);
  const built = useRef(false);
  // Layout effects run again each time hidden content is shown, before it is drawn.
  useLayoutEffect(() => {
    if (built.current) onShownAgain();
    built.current = true;
  }, []);
}
