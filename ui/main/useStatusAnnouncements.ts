import { useEffect, useRef } from "react";
import { announce } from "../controls/announcer";
import { muteDescription, useMuteState } from "../audio/engine/muteState";
import { useOutputNotice } from "../audio/output/useOutputNotice";
import { outputDeviceGoneNote, useOutputDeviceStore } from "../audio/output/outputDevices";
import { usePacks } from "../audio/packs/usePacks";
import type { DesktopAPI } from "../shell/desktopAPI";

/** Announces `text` each time it changes to a new non-empty value (not the value at start-up). */
function useAnnounceChange(text: string | null) {
  const last = useRef(text);
  useEffect(() => {
    if (text === last.current) return;
    last.current = text;
    if (text) announce(text);
  }, [text]);
}

/**
 * The status changes a screen reader user must hear, said once each through the page's live
 * region: muted or sounding again, sound lost, a pack imported, exported or refused, the
 * chosen output device gone.
 */
export function useStatusAnnouncements(api: DesktopAPI | undefined) {
  const mute = useMuteState();
  useAnnounceChange(mute.muted ? muteDescription(mute) : "Sound on");
  useAnnounceChange(useOutputNotice());
  useAnnounceChange(usePacks((state) => state.message));
  useAnnounceChange(usePacks((state) => (state.exported ? `Pack exported to ${state.exported}` : null)));
  useAnnounceChange(useOutputDeviceStore((state) => outputDeviceGoneNote(state.devices)));

  useEffect(() => {
    if (!api?.onPacksChanged) return;
    return api.onPacksChanged((payload) => {
      const imported = (payload as { imported?: unknown } | null)?.imported;
      if (typeof imported !== "string") return;
      // The pack list takes the same message: read the name once it has.
      queueMicrotask(() => {
        const pack = usePacks.getState().packs.find((entry) => entry.id === imported);
        announce(`Pack imported: ${pack?.name ?? imported}`);
      });
    });
  }, [api]);
}
