import { Music, Radio, Volume2, VolumeX } from "lucide-react";
import { PanelBody } from "../../controls/PanelBody";
import { SectionHeader } from "../../controls/SectionHeader";
import { GroupBox } from "../../controls/GroupBox";
import { RowList } from "../../controls/RowList";
import { ResetButton } from "../../controls/ResetButton";
import { formatFactor, formatPercent, formatPlusMinusPercent } from "../../controls/valueFormats";
import { useAudioSettings } from "../../audio/settings/useAudioSettings";
import { AUDIO_SETTING_RANGES } from "../../audio/settings/audioSettings";
import { sliderBounds } from "../../storage/storedRecord";
import { OM_LOOP_VARIANTS, type OmLoopVariant } from "../../audio/engine/omLoop";
import { getDesktopAPI } from "../../shell/desktopAPI";
import { useHookState } from "../useHookState";
import { AboutSection } from "./AboutSection";
import { CaptureListenerRow } from "./CaptureListenerRow";
import { useStartWithDesktop } from "./useStartWithDesktop";
import { muteDescription, useMuteState } from "../../audio/engine/muteState";
import { AutoMuteAppsRow } from "./AutoMuteAppsRow";
import { MuteShortcutRow } from "./MuteShortcutRow";
import { OutputDeviceRow } from "./OutputDeviceRow";
import { findNativeChannel } from "../../audio/native/protocol";
import "./desktopControls.css";

const OM_OPTIONS = OM_LOOP_VARIANTS.map((variant) => ({ value: variant.value, label: variant.label }));

/** The "SETTINGS" tab: sound switches, levels, effects, the Om loop, and about the program. */
export function SettingsPanel() {
  const settings = useAudioSettings((state) => state.settings);
  const update = useAudioSettings((state) => state.updateSettings);
  const resetSettings = useAudioSettings((state) => state.resetSettings);
  const hookState = useHookState();
  const api = getDesktopAPI();
  const startWithDesktop = useStartWithDesktop(api);
  const mute = useMuteState();
  // Only the host's own output has devices to choose from (not a plain browser).
  const hostOutput = findNativeChannel() !== null;

  const setGlobalCapture = (enabled: boolean) => {
    update({ globalCapture: enabled });
    // Told at once so capture follows the switch even before the settings upkeep runs.
    getDesktopAPI()?.setGlobalCapture?.(enabled);
  };

  const omVariant = OM_LOOP_VARIANTS.find((variant) => variant.value === settings.omLoopVariant);

  return (
    <PanelBody label="Sound settings">
      <SectionHeader id="settings-audio-engine" icon={Volume2} title="AUDIO ENGINE" color="#00f5ff" />
      <GroupBox labelledBy="settings-audio-engine">
        <RowList
          rows={[
            {
              kind: "toggle",
              key: "enabled",
              label: "Keyboard Sounds",
              description: "Turn all key and mouse sounds on or off",
              color: "#00ff88",
              checked: settings.enabled,
              onChange: (enabled) => update({ enabled }),
            },
            {
              kind: "toggle",
              key: "globalCapture",
              label: "Listen in Other Apps",
              description: "Play sounds while typing outside Sonitap. Required for the floating mini keyboard.",
              color: "#00f5ff",
              // A record without the field captures globally.
              checked: settings.globalCapture !== false,
              onChange: setGlobalCapture,
            },
            hookState?.listener !== undefined && {
              kind: "custom",
              key: "captureListener",
              render: () => <CaptureListenerRow state={hookState} />,
            },
          ]}
        />
      </GroupBox>
      <GroupBox labelledBy="settings-audio-engine">
        <RowList
          rows={[
            hostOutput && {
              kind: "custom",
              key: "outputDevice",
              render: () => (
                <OutputDeviceRow chosen={settings.outputDevice} onChange={(outputDevice) => update({ outputDevice })} />
              ),
            },
            {
              kind: "slider",
              key: "volume",
              label: "Master Volume",
              description: "Overall output level",
              color: "#00f5ff",
              value: settings.volume,
              ...sliderBounds(AUDIO_SETTING_RANGES.volume),
              step: 0.01,
              format: formatPercent,
              onChange: (volume) => update({ volume }),
            },
            {
              kind: "slider",
              key: "pitch",
              label: "Pitch",
              description: "Shift the pitch of all sounds",
              color: "#ff00aa",
              value: settings.pitch,
              ...sliderBounds(AUDIO_SETTING_RANGES.pitch),
              step: 0.01,
              format: formatFactor,
              onChange: (pitch) => update({ pitch }),
            },
            {
              kind: "slider",
              key: "playbackRate",
              label: "Playback Rate",
              description: "Speed up or slow down playback",
              color: "#bf00ff",
              value: settings.playbackRate,
              ...sliderBounds(AUDIO_SETTING_RANGES.playbackRate),
              step: 0.01,
              format: formatFactor,
              onChange: (playbackRate) => update({ playbackRate }),
            },
          ]}
        />
      </GroupBox>
      {startWithDesktop.available && (
        <GroupBox labelledBy="settings-audio-engine">
          <RowList
            rows={[
              {
                kind: "toggle",
                key: "startWithDesktop",
                label: "Start with Desktop",
                description: "Open Sonitap when you log in, so your typing sounds from the start",
                problem: startWithDesktop.message,
                color: "#00f5ff",
                checked: startWithDesktop.enabled,
                onChange: startWithDesktop.setEnabled,
              },
            ]}
          />
        </GroupBox>
      )}

      {api?.setMuted && (
        <>
          <SectionHeader id="settings-desktop" icon={VolumeX} title="MUTE" color="#ffe600" />
          <GroupBox labelledBy="settings-desktop">
            <RowList
              rows={[
                {
                  kind: "toggle",
                  key: "muted",
                  label: "Mute Sonitap",
                  description: "Silence every key, mouse and Om sound; the shortcut and the status-area icon do the same",
                  hint: mute.reason === "fullscreen" || mute.reason === "app" ? muteDescription(mute) : undefined,
                  color: "#ffe600",
                  checked: mute.muted,
                  onChange: (muted) => api.setMuted(muted),
                },
                {
                  kind: "custom",
                  key: "muteShortcut",
                  render: () => (
                    <MuteShortcutRow
                      api={api}
                      shortcut={settings.muteShortcut}
                      onChange={(muteShortcut) => update({ muteShortcut })}
                    />
                  ),
                },
                {
                  kind: "toggle",
                  key: "autoMuteFullScreen",
                  label: "Mute in Full Screen",
                  description: "Silence Sonitap while a full-screen window (a game, a film) has the focus",
                  color: "#ffe600",
                  checked: settings.autoMuteFullScreen,
                  onChange: (autoMuteFullScreen) => update({ autoMuteFullScreen }),
                },
                {
                  kind: "custom",
                  key: "autoMuteApps",
                  render: () => (
                    <AutoMuteAppsRow
                      api={api}
                      apps={settings.autoMuteApps}
                      onChange={(autoMuteApps) => update({ autoMuteApps })}
                    />
                  ),
                },
              ]}
            />
          </GroupBox>
        </>
      )}

      <SectionHeader id="settings-effects" icon={Radio} title="EFFECTS" color="#bf00ff" />
      <GroupBox labelledBy="settings-effects">
        <RowList
          rows={[
            {
              kind: "toggle",
              key: "reverb",
              label: "Reverb",
              description: "Add room reverb effect to sounds",
              color: "#bf00ff",
              checked: settings.reverb,
              onChange: (reverb) => update({ reverb }),
            },
            settings.reverb && {
              kind: "slider",
              key: "reverbAmount",
              label: "Reverb Amount",
              description: "Wet/dry mix for reverb",
              color: "#bf00ff",
              value: settings.reverbAmount,
              ...sliderBounds(AUDIO_SETTING_RANGES.reverbAmount),
              step: 0.01,
              format: formatPercent,
              onChange: (reverbAmount) => update({ reverbAmount }),
            },
            {
              kind: "toggle",
              key: "stereoSpread",
              label: "Stereo Spread",
              description: "Randomly pan sounds slightly left/right",
              color: "#ffe600",
              checked: settings.stereoSpread,
              onChange: (stereoSpread) => update({ stereoSpread }),
            },
            {
              kind: "toggle",
              key: "randomPitch",
              label: "Random Pitch Variation",
              description: "Humanise sounds with slight pitch randomisation",
              color: "#00ff88",
              checked: settings.randomPitch,
              onChange: (randomPitch) => update({ randomPitch }),
            },
            settings.randomPitch && {
              kind: "slider",
              key: "randomPitchAmount",
              label: "Pitch Variance",
              description: "How much the pitch varies per keystroke",
              color: "#00ff88",
              value: settings.randomPitchAmount,
              ...sliderBounds(AUDIO_SETTING_RANGES.randomPitchAmount),
              step: 0.005,
              format: formatPlusMinusPercent,
              onChange: (randomPitchAmount) => update({ randomPitchAmount }),
            },
          ]}
        />
      </GroupBox>

      <SectionHeader
        id="settings-relaxation"
        icon={Music}
        title={"RELAXATION \u2022 \u{1F3A7} Best with Earphones"}
        color="#ffe600"
      />
      <GroupBox labelledBy="settings-relaxation">
        <RowList
          rows={[
            {
              kind: "toggle",
              key: "omLoopEnabled",
              label: "Om Background Loop",
              description: "Play a soft infinite Om drone for short relaxation or focus breaks.",
              color: "#ffe600",
              checked: settings.omLoopEnabled,
              onChange: (omLoopEnabled) => update({ omLoopEnabled }),
            },
            settings.omLoopEnabled && {
              kind: "select",
              key: "omLoopVariant",
              label: "Om Sound",
              description: "Choose which Om recording plays in the loop.",
              hint: omVariant?.description,
              value: settings.omLoopVariant,
              options: OM_OPTIONS,
              onChange: (value) => update({ omLoopVariant: value as OmLoopVariant }),
            },
            settings.omLoopEnabled && {
              kind: "slider",
              key: "omLoopVolume",
              label: "Om Loop Volume",
              description: "Adjust the Om background level separately from keyboard sounds.",
              color: "#ffe600",
              value: settings.omLoopVolume,
              ...sliderBounds(AUDIO_SETTING_RANGES.omLoopVolume),
              step: 0.01,
              format: formatPercent,
              onChange: (omLoopVolume) => update({ omLoopVolume }),
            },
          ]}
        />
      </GroupBox>

      <ResetButton label="RESET TO DEFAULTS" onClick={resetSettings} />

      <AboutSection />
    </PanelBody>
  );
}
