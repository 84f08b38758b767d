import { useEffect, useMemo } from "react";
import { applyMuteState } from "../audio/engine/muteState";
import { SOUND_PROFILES } from "../audio/keySounds/soundProfiles";
import { useAudioSettings } from "../audio/settings/useAudioSettings";
import { usePacks } from "../audio/packs/usePacks";
import type { DesktopAPI } from "../shell/desktopAPI";

interface DesktopControlInputs {
  muteShortcut: string;
  autoMuteFullScreen: boolean;
  autoMuteApps: readonly string[];
  activeProfile: string;
}

/**
 * The main page's side of the desktop controls: follows the host's mute switch, and keeps
 * the host's shortcut, auto-mute rules and status-area menu in line with the settings.
 */
export function useDesktopControls(api: DesktopAPI | undefined, inputs: DesktopControlInputs): void {
  const { muteShortcut, autoMuteFullScreen, autoMuteApps, activeProfile } = inputs;
  const packs = usePacks((state) => state.packs);

  useEffect(() => {
    if (!api?.onMuteState) return;
    const off = api.onMuteState((payload) => applyMuteState(payload));
    api.getMuteState().then(
      (payload) => applyMuteState({ ...payload, cue: false }),
      () => {},
    );
    return off;
  }, [api]);

  useEffect(() => {
    // A stored combination the host refuses leaves its shortcut as it was.
    api?.setMuteShortcut?.(muteShortcut).catch(() => {});
  }, [api, muteShortcut]);

  useEffect(() => {
    api?.setAutoMuteFullScreen?.(autoMuteFullScreen);
  }, [api, autoMuteFullScreen]);

  const appsKey = JSON.stringify(autoMuteApps);
  useEffect(() => {
    api?.setAutoMuteApps?.(JSON.parse(appsKey) as string[]);
  }, [api, appsKey]);

  const profiles = useMemo(
    () => [
      ...SOUND_PROFILES.map(({ id, name }) => ({ id, name })),
      ...packs.map(({ id, name }) => ({ id, name })),
    ],
    [packs],
  );
  useEffect(() => {
    api?.setStatusProfiles?.(profiles);
  }, [api, profiles]);

  useEffect(() => {
    api?.setStatusActiveProfile?.(activeProfile);
  }, [api, activeProfile]);

  useEffect(
    () =>
      api?.onProfileChosen?.(({ id }) => {
        if (typeof id === "string" && profiles.some((profile) => profile.id === id))
          useAudioSettings.getState().updateSettings({ activeProfile: id });
      }),
    [api, profiles],
  );
}
