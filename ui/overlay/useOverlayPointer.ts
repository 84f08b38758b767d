import { useEffect, useState } from "react";
import { getDesktopAPI } from "../shell/desktopAPI";
import { createFrameThrottle } from "../shell/frameThrottle";
import { POINTER_UNKNOWN } from "./placement";

export interface PointerPosition {
  x: number;
  y: number;
}

/**
 * The pointer relative to this window, from the host's system-wide mouse moves.
 * Moves can come for every pixel the pointer travels, so an event only stores
 * the position; the window offset is applied and the drawing updated once per
 * frame. While disabled nothing is listened to and the position is forgotten.
 */
export function useOverlayPointer(enabled: boolean): PointerPosition {
  const [pointer, setPointer] = useState<PointerPosition>(POINTER_UNKNOWN);

  useEffect(() => {
    if (!enabled) {
      setPointer(POINTER_UNKNOWN);
      return;
    }
    let latest: PointerPosition | null = null;
    const throttle = createFrameThrottle(() => {
      if (!latest) return;
      setPointer({ x: latest.x - window.screenX, y: latest.y - window.screenY });
    });
    const unsubscribe = getDesktopAPI()?.onGlobalMouse?.((payload) => {
      if (payload?.type !== "mousemove") return;
      const { x, y } = payload;
      if (typeof x !== "number" || typeof y !== "number" || !Number.isFinite(x) || !Number.isFinite(y)) return;
      latest = { x, y };
      throttle.request();
    });
    return () => {
      unsubscribe?.();
      throttle.cancel();
    };
  }, [enabled]);

  return pointer;
}
