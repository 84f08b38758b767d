import { Music, Radio, Volume2 } from "lucide-react";
import { PanelBody } from "../../controls/PanelBody";
import { SectionHeader } from "../../controls/SectionHeader";
import { GroupBox } from "../../controls/GroupBox";
import { Divider } from "../../controls/Divider";
import { ToggleRow } from "../../controls/ToggleRow";
import { SliderRow } from "../../controls/SliderRow";
import { SelectRow } from "../../controls/SelectRow";
import { ResetButton } from "../../controls/ResetButton";
import { formatFactor, formatPercent, formatPlusMinusPercent } from "../../controls/valueFormats";
import { useAudioSettings } from "../../audio/useAudioSettings";
import { OM_LOOP_VARIANTS } from "../../audio/omLoop";
import { getDesktopAPI } from "../../shell/desktopAPI";

const OM_OPTIONS = OM_LOOP_VARIANTS.map((variant) => ({ value: variant.value, label: variant.label }));

/** The "SETTINGS" tab: sound switches, levels, effects and the Om loop. */
export function SettingsPanel() {
  const settings = useAudioSettings((state) => state.settings);
  const updateSettings = useAudioSettings((state) => state.updateSettings);
  const resetSettings = useAudioSettings((state) => state.resetSettings);

  const setGlobalCapture = (enabled: boolean) => {
    updateSettings({ globalCapture: enabled });
    // Told at once so capture follows the switch even before the settings upkeep runs.
    getDesktopAPI()?.setGlobalCapture?.(enabled);
  };

  const omVariant = OM_LOOP_VARIANTS.find((variant) => variant.value === settings.omLoopVariant);

  return (
    <PanelBody label="Sound settings">
      <SectionHeader id="settings-audio-engine" icon={Volume2} title="AUDIO ENGINE" color="#00f5ff" />
      <GroupBox labelledBy="settings-audio-engine">
        <ToggleRow
          label="Keyboard Sounds"
          description="Turn all key and mouse sounds on or off"
          checked={settings.enabled}
          color="#00ff88"
          onChange={(enabled) => updateSettings({ enabled })}
        />
        <Divider />
        <ToggleRow
          label="Listen in Other Apps"
          description="Play sounds while typing outside Sonitap. Required for the floating mini keyboard."
          checked={settings.globalCapture !== false}
          color="#00f5ff"
          onChange={setGlobalCapture}
        />
      </GroupBox>
      <GroupBox labelledBy="settings-audio-engine">
        <SliderRow
          label="Master Volume"
          description="Overall output level"
          value={settings.volume}
          min={0}
          max={1}
          step={0.01}
          color="#00f5ff"
          format={formatPercent}
          onChange={(volume) => updateSettings({ volume })}
        />
        <Divider />
        <SliderRow
          label="Pitch"
          description="Shift the pitch of all sounds"
          value={settings.pitch}
          min={0.5}
          max={2}
          step={0.01}
          color="#ff00aa"
          format={formatFactor}
          onChange={(pitch) => updateSettings({ pitch })}
        />
        <Divider />
        <SliderRow
          label="Playback Rate"
          description="Speed up or slow down playback"
          value={settings.playbackRate}
          min={0.5}
          max={2}
          step={0.01}
          color="#bf00ff"
          format={formatFactor}
          onChange={(playbackRate) => updateSettings({ playbackRate })}
        />
      </GroupBox>

      <SectionHeader id="settings-effects" icon={Radio} title="EFFECTS" color="#bf00ff" />
      <GroupBox labelledBy="settings-effects">
        <ToggleRow
          label="Reverb"
          description="Add room reverb effect to sounds"
          checked={settings.reverb}
          color="#bf00ff"
          onChange={(reverb) => updateSettings({ reverb })}
        />
        {settings.reverb && (
          <>
            <Divider />
            <SliderRow
              label="Reverb Amount"
              description="Wet/dry mix for reverb"
              value={settings.reverbAmount}
              min={0}
              max={1}
              step={0.01}
              color="#bf00ff"
              format={formatPercent}
              onChange={(reverbAmount) => updateSettings({ reverbAmount })}
            />
          </>
        )}
        <Divider />
        <ToggleRow
          label="Stereo Spread"
          description="Randomly pan sounds slightly left/right"
          checked={settings.stereoSpread}
          color="#ffe600"
          onChange={(stereoSpread) => updateSettings({ stereoSpread })}
        />
        <Divider />
        <ToggleRow
          label="Random Pitch Variation"
          description="Humanise sounds with slight pitch randomisation"
          checked={settings.randomPitch}
          color="#00ff88"
          onChange={(randomPitch) => updateSettings({ randomPitch })}
        />
        {settings.randomPitch && (
          <>
            <Divider />
            <SliderRow
              label="Pitch Variance"
              description="How much the pitch varies per keystroke"
              value={settings.randomPitchAmount}
              min={0}
              max={0.2}
              step={0.005}
              color="#00ff88"
              format={formatPlusMinusPercent}
              onChange={(randomPitchAmount) => updateSettings({ randomPitchAmount })}
            />
          </>
        )}
      </GroupBox>

      <SectionHeader
        id="settings-relaxation"
        icon={Music}
        title={"RELAXATION \u2022 \u{1F3A7} Best with Earphones"}
        color="#ffe600"
      />
      <GroupBox labelledBy="settings-relaxation">
        <ToggleRow
          label="Om Background Loop"
          description="Play a soft infinite Om drone for short relaxation or focus breaks."
          checked={settings.omLoopEnabled}
          color="#ffe600"
          onChange={(omLoopEnabled) => updateSettings({ omLoopEnabled })}
        />
        {settings.omLoopEnabled && (
          <>
            <Divider />
            <SelectRow
              label="Om Sound"
              description="Choose which Om recording plays in the loop."
              hint={omVariant?.description}
              value={settings.omLoopVariant}
              options={OM_OPTIONS}
              onChange={(value) => updateSettings({ omLoopVariant: value as typeof settings.omLoopVariant })}
            />
            <Divider />
            <SliderRow
              label="Om Loop Volume"
              description="Adjust the Om background level separately from keyboard sounds."
              value={settings.omLoopVolume}
              min={0}
              max={1}
              step={0.01}
              color="#ffe600"
              format={formatPercent}
              onChange={(omLoopVolume) => updateSettings({ omLoopVolume })}
            />
          </>
        )}
      </GroupBox>

      <ResetButton label="RESET TO DEFAULTS" onClick={resetSettings} />
    </PanelBody>
  );
}
