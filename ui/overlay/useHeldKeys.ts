import { useEffect, useRef, useState } from "react";
import { getDesktopAPI } from "../shell/desktopAPI";
import { frameClock, type FrameWork } from "../shell/frameClock";

const NOTHING_HELD: ReadonlySet<string> = new Set();

/**
 * Keys held anywhere on the desktop, as the host reports them. The set is
 * updated by every "global-key" event but handed to the drawing as a fresh copy
 * in the next frame of the page's frame clock, and only while the mini keyboard is shown.
 * Turning it off forgets every held key, so a release missed meanwhile cannot leave a key lit.
 */
export function useHeldKeys(enabled: boolean): ReadonlySet<string> {
  const held = useRef(new Set<string>());
  const enabledRef = useRef(enabled);
  const [published, setPublished] = useState<ReadonlySet<string>>(NOTHING_HELD);
  const [publish] = useState<FrameWork>(() => () => {
    if (enabledRef.current) setPublished(new Set(held.current));
  });

  useEffect(() => {
    const unsubscribe = getDesktopAPI()?.onGlobalKey?.((payload) => {
      if (!payload || typeof payload.code !== "string") return;
      if (payload.type === "keydown") held.current.add(payload.code);
      else held.current.delete(payload.code);
      frameClock.request(publish);
    });
    return () => {
      unsubscribe?.();
      frameClock.cancel(publish);
    };
  }, [publish]);

  useEffect(() => {
    enabledRef.current = enabled;
    if (enabled) return;
    held.current.clear();
    frameClock.cancel(publish);
    setPublished(NOTHING_HELD);
  }, [enabled, publish]);

  return published;
}
