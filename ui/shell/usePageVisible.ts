import { useEffect, useState } from "react";

const isVisible = () => document.visibilityState !== "hidden";

/**
 * Whether anyone can see this page: false while its window is minimised or
 * hidden. Clocks and other periodic drawing stop meanwhile and catch up at once
 * when the page is shown again.
 */
export function usePageVisible(): boolean {
  const [visible, setVisible] = useState(isVisible);
  useEffect(() => {
    const update = () => setVisible(isVisible());
    document.addEventListener("visibilitychange", update);
    update();
    return () => document.removeEventListener("visibilitychange", update);
  }, []);
  return visible;
}
