import { useEffect, useRef } from "react";
import { EARLY_MS, frameClock, type FrameWork } from "../shell/frameClock";
import { useReducedMotion } from "../visual/reducedMotion";
import { useVisualSettings } from "../visual/useVisualSettings";
import { PULSE_STEP_MS, pulseOpacity } from "./statusPulse";
import { useWindowFocused } from "./useWindowFocused";

/**
 * The title bar's pulsing status dot. It pulses only while the window has the focus (the
 * main window mostly sits in the background while the user types elsewhere) and rests
 * where it is otherwise; its opacity steps on the page's frame clock ten times a second,
 * so the 6px dot is drawn in the frames the clock runs anyway rather than at the display's rate.
 * With reduced motion it does not pulse.
 */
export function StatusDot() {
  const dot = useRef<HTMLSpanElement>(null);
  const focused = useWindowFocused();
  const reduceMotion = useReducedMotion(useVisualSettings((state) => state.visual.reduceMotion));
  const pulsing = focused && !reduceMotion;
  const elapsed = useRef(0);
  useEffect(() => {
    const element = dot.current;
    if (!element) return;
    if (!pulsing) {
      if (reduceMotion) element.style.opacity = "";
      return;
    }
    // It goes on from where it rested.
    const rested = elapsed.current;
    let resumed: number | null = null;
    const step: FrameWork = (now) => {
      resumed ??= now;
      // Whole steps since it resumed; a frame may come a little before its step's moment.
      const steps = Math.floor((now - resumed + EARLY_MS) / PULSE_STEP_MS);
      elapsed.current = rested + steps * PULSE_STEP_MS;
      const opacity = String(pulseOpacity(elapsed.current));
      if (element.style.opacity !== opacity) element.style.opacity = opacity;
      frameClock.requestAt(step, resumed + (steps + 1) * PULSE_STEP_MS);
    };
    frameClock.request(step);
    return () => frameClock.cancel(step);
  }, [pulsing, reduceMotion]);
  return <span ref={dot} className="title-status-dot" data-pulsing={pulsing || undefined} aria-hidden="true" />;
}
