import { useEffect, useState } from "react";

/**
 * Whether the window holding this page has the keyboard focus. The main window
 * mostly sits unfocused beside the program being typed in; decorative endless
 * animations pause then, so an idle window asks the compositor for no frames.
 */
export function useWindowFocused(): boolean {
  const [focused, setFocused] = useState(() => document.hasFocus());
  useEffect(() => {
    const update = () => setFocused(document.hasFocus());
    window.addEventListener("focus", update);
    window.addEventListener("blur", update);
    update();
    return () => {
      window.removeEventListener("focus", update);
      window.removeEventListener("blur", update);
    };
  }, []);
  return focused;
}
