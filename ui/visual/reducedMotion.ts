import { useEffect, useState } from "react";

const QUERY = "(prefers-reduced-motion: reduce)";

function systemAsks(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(QUERY).matches;
}

/**
 * Whether lit keys switch on and off without animation: the "Reduce Motion" setting, or
 * the system's wish for less motion (`prefers-reduced-motion`), followed as it changes.
 */
export function useReducedMotion(setting: boolean): boolean {
  const [asked, setAsked] = useState(systemAsks);
  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    const query = window.matchMedia(QUERY);
    const update = () => setAsked(query.matches);
    update();
    query.addEventListener?.("change", update);
    return () => query.removeEventListener?.("change", update);
  }, []);
  return setting || asked;
}
