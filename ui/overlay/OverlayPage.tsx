import { useEffect, useLayoutEffect, useState } from "react";
import { useVisualSettings } from "../visual/useVisualSettings";
import { MiniKeyboard } from "./MiniKeyboard";
import { placeMiniKeyboard } from "./placement";
import { useHeldKeys } from "./useHeldKeys";
import { useMuteBadge } from "./useMuteBadge";
import { useOverlayPointer } from "./useOverlayPointer";
import "./overlay.css";

/**
 * The overlay window covers the whole screen and lets every click through, so
 * the page itself must be invisible and inert; only the floating keyboard shows.
 */
function usePageTransparency(): void {
  useLayoutEffect(() => {
    const root = document.documentElement;
    const body = document.body;
    const saved = {
      rootBackground: root.style.background,
      bodyBackground: body.style.background,
      bodyPointerEvents: body.style.pointerEvents,
    };
    root.style.background = "transparent";
    body.style.background = "transparent";
    body.style.pointerEvents = "none";
    return () => {
      root.style.background = saved.rootBackground;
      body.style.background = saved.bodyBackground;
      body.style.pointerEvents = saved.bodyPointerEvents;
    };
  }, []);
}

function useWindowSize(): { width: number; height: number } {
  const [size, setSize] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useEffect(() => {
    const onResize = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return size;
}

/** The page of the overlay window: a small keyboard that follows the pointer and lights held keys. */
export function OverlayPage() {
  usePageTransparency();
  const loaded = useVisualSettings((state) => state.loaded);
  const visual = useVisualSettings((state) => state.visual);
  const enabled = loaded && visual.miniKeyboard;
  const held = useHeldKeys(enabled);
  const pointer = useOverlayPointer(enabled);
  const muted = useMuteBadge(enabled);
  const { width, height } = useWindowSize();

  if (!enabled) return <div data-testid="overlay-page" hidden />;

  const { left, top } = placeMiniKeyboard(pointer.x, pointer.y, width, height);
  return (
    <div className="overlay-layer" data-testid="overlay-page">
      <MiniKeyboard visual={visual} held={held} left={left} top={top} muted={muted} />
    </div>
  );
}
