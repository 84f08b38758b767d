import { useEffect } from "react";
import { pageButtonKind, wheelKind } from "../audio/keySounds/mouseSounds";
import { getDesktopAPI } from "../shell/desktopAPI";
import type { InputRouting } from "./inputRouting";

/**
 * Feeds the routing: the page's own input whatever the capture setting, and the host's
 * system-wide input only while global capture is wanted.
 */
export function useInputListeners(routing: InputRouting, globalCapture: boolean): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.repeat || !event.code) return;
      routing.acceptKey(event.code, "local");
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.code) routing.releaseKey(event.code, "local");
    };
    const onMouseDown = (event: MouseEvent) => {
      const kind = pageButtonKind(event.button);
      if (kind) routing.soundMouse(kind, "local");
    };
    const onWheel = (event: WheelEvent) => routing.wheelStep(wheelKind(event.deltaY), "local");
    const passive = { passive: true } as const;
    window.addEventListener("keydown", onKeyDown, passive);
    window.addEventListener("keyup", onKeyUp, passive);
    window.addEventListener("mousedown", onMouseDown, passive);
    window.addEventListener("wheel", onWheel, passive);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("keyup", onKeyUp);
      window.removeEventListener("mousedown", onMouseDown);
      window.removeEventListener("wheel", onWheel);
    };
  }, [routing]);

  useEffect(() => {
    if (!globalCapture) {
      console.log("[useBrimtone] globalCapture is false — not registering IPC listener");
      return;
    }
    const api = getDesktopAPI();
    if (!api?.onGlobalKey) {
      console.warn("[useBrimtone] desktop API onGlobalKey not available");
      return;
    }
    console.log("[useBrimtone] Registering global key IPC listener");
    const offKey = api.onGlobalKey(routing.onGlobalKey);
    const offMouse = api.onGlobalMouse?.(routing.onGlobalMouse);
    return () => {
      console.log("[useBrimtone] Unregistering global key IPC listener. Total global events received:", routing.globalEvents());
      offKey();
      offMouse?.();
    };
  }, [globalCapture, routing]);
}
