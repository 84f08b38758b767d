import { useEffect, useRef } from "react";
import { PULSE_STEP_MS, pulseOpacity } from "./statusPulse";
import { useWindowFocused } from "./useWindowFocused";

/**
 * The title bar's pulsing status dot. It pulses only while the window has the focus (the
 * main window mostly sits in the background while the user types elsewhere) and rests
 * where it is otherwise; its opacity is set a few times a second, so the page draws the
 * 6px dot ten times a second rather than the display's full frame rate.
 */
export function StatusDot() {
  const dot = useRef<HTMLSpanElement>(null);
  const pulsing = useWindowFocused();
  const elapsed = useRef(0);
  useEffect(() => {
    const element = dot.current;
    if (!pulsing || !element) return;
    const step = () => {
      elapsed.current += PULSE_STEP_MS;
      element.style.opacity = String(pulseOpacity(elapsed.current));
    };
    const timer = window.setInterval(step, PULSE_STEP_MS);
    return () => window.clearInterval(timer);
  }, [pulsing]);
  return <span ref={dot} className="title-status-dot" data-pulsing={pulsing || undefined} aria-hidden="true" />;
}
