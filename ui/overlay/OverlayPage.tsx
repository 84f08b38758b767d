import { useLayoutEffect } from "react";
import { useVisualSettings } from "../visual/useVisualSettings";
import { MiniKeyboard } from "./MiniKeyboard";
import { PANEL_INSET } from "./panelInset";
import { useHeldKeys } from "./useHeldKeys";
import { useMuteBadge } from "./useMuteBadge";
import "./overlay.css";

/**
 * The overlay window lets every click through and shows the desktop around the
 * panel, so the page itself must be invisible and inert; only the floating keyboard shows.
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

/**
 * The page of the overlay window: a small keyboard that lights held keys. Its window is
 * the panel's size and the host moves it beside the pointer, so the panel stays put.
 */
export function OverlayPage() {
  usePageTransparency();
  const loaded = useVisualSettings((state) => state.loaded);
  const visual = useVisualSettings((state) => state.visual);
  const enabled = loaded && visual.miniKeyboard;
  const held = useHeldKeys(enabled);
  const muted = useMuteBadge(enabled);

  if (!enabled) return <div data-testid="overlay-page" hidden />;

  return (
    <div className="overlay-layer" data-testid="overlay-page">
      <MiniKeyboard visual={visual} held={held} left={PANEL_INSET} top={PANEL_INSET} muted={muted} />
    </div>
  );
}
