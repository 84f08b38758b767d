import { Fragment } from "react";
import { Monitor, Palette, SlidersHorizontal } from "lucide-react";
import { PanelBody } from "../../controls/PanelBody";
import { SectionHeader } from "../../controls/SectionHeader";
import { GroupBox } from "../../controls/GroupBox";
import { Divider } from "../../controls/Divider";
import { ToggleRow } from "../../controls/ToggleRow";
import { SliderRow } from "../../controls/SliderRow";
import { SelectRow } from "../../controls/SelectRow";
import { ResetButton } from "../../controls/ResetButton";
import { formatFactor, formatPercent } from "../../controls/valueFormats";
import { useVisualSettings } from "../../visual/useVisualSettings";
import { GLOW_STYLES, KEY_SHAPES, type VisualSettings } from "../../visual/visualSettings";
import { useAudioSettings } from "../../audio/useAudioSettings";
import { getDesktopAPI } from "../../shell/desktopAPI";
import { ThemeGrid } from "./ThemeGrid";
import { ColorRow } from "./ColorRow";
import { setMiniKeyboard } from "./miniKeyboardSwitch";
import {
  KEY_COLOR_ROWS,
  OVERRIDE_CATEGORIES,
  categoryColorChange,
  categoryRowLabel,
  keyColorChange,
} from "./colorOverrides";
import "./visualPanel.css";

const SHAPE_OPTIONS = KEY_SHAPES.map((value) => ({ value }));
const GLOW_OPTIONS = GLOW_STYLES.map((value) => ({ value }));

type BooleanVisualField = "showLabels" | "showRipple" | "backgroundGrid" | "backgroundOrbs" | "scanlines";

/** The switches that close the key appearance group, in order. */
const EFFECT_TOGGLES: readonly { field: BooleanVisualField; label: string; description: string; color: string }[] = [
  { field: "showRipple", label: "Show Ripple", description: "Enable ripple effect on key press.", color: "#00f5ff" },
  { field: "backgroundGrid", label: "Background Grid", description: "Render animated background grid.", color: "#ffe600" },
  { field: "backgroundOrbs", label: "Background Orbs", description: "Render ambient color orbs in the background.", color: "#bf00ff" },
  { field: "scanlines", label: "Scanlines", description: "Apply retro scanline overlay.", color: "#00f5ff" },
];

/** The "VISUAL" tab: theme, key looks, background effects, colour overrides and the floating mini keyboard. */
export function VisualPanel() {
  const visual = useVisualSettings((state) => state.visual);
  const updateVisual = useVisualSettings((state) => state.updateVisual);
  const applyTheme = useVisualSettings((state) => state.applyTheme);
  const resetVisual = useVisualSettings((state) => state.resetVisual);
  const keepMiniKeyboardOnClose = useAudioSettings((state) => state.settings.keepMiniKeyboardOnClose);
  const updateSettings = useAudioSettings((state) => state.updateSettings);

  const toggle = (field: BooleanVisualField) => (value: boolean) =>
    updateVisual({ [field]: value } as Partial<VisualSettings>);

  const flipMiniKeyboard = (value: boolean) =>
    setMiniKeyboard(value, {
      updateVisual,
      // Read at the moment of the click: the switch may follow other writes of the same gesture.
      audio: useAudioSettings.getState().settings,
      updateSettings,
      desktopAPI: getDesktopAPI(),
    });

  return (
    <PanelBody label="Visual settings">
      <SectionHeader id="visual-theme" icon={Monitor} title="VISUAL THEME" color="#00f5ff" />
      <ThemeGrid theme={visual.theme} labelledBy="visual-theme" onChoose={applyTheme} />

      <SectionHeader id="visual-keys" icon={SlidersHorizontal} title="KEY APPEARANCE" color="#ff00aa" />
      <GroupBox labelledBy="visual-keys">
        <SelectRow
          label="Key Shape"
          description="Choose the geometry used by visualized keys."
          value={visual.keyShape}
          options={SHAPE_OPTIONS}
          onChange={(keyShape) => updateVisual({ keyShape })}
        />
        <Divider />
        <SelectRow
          label="Glow Style"
          description="Control how glow behaves when keys are highlighted."
          value={visual.glowStyle}
          options={GLOW_OPTIONS}
          onChange={(glowStyle) => updateVisual({ glowStyle })}
        />
        <Divider />
        <SliderRow
          label="Glow Intensity"
          description="Strength of key illumination."
          value={visual.glowIntensity}
          min={0}
          max={1}
          step={0.01}
          color="#ff00aa"
          format={formatPercent}
          onChange={(glowIntensity) => updateVisual({ glowIntensity })}
        />
        <Divider />
        <SliderRow
          label="Key Size"
          description="Scale multiplier for key rendering."
          value={visual.keySize}
          min={0.6}
          max={1.4}
          step={0.01}
          color="#bf00ff"
          format={formatFactor}
          onChange={(keySize) => updateVisual({ keySize })}
        />
        <Divider />
        <ToggleRow
          label="Show Labels"
          description="Display key legends in the visualizer."
          checked={visual.showLabels}
          color="#00ff88"
          onChange={toggle("showLabels")}
        />
        <Divider />
        <ToggleRow
          label="Floating Mini Keyboard"
          description="Show a compact keyboard near your cursor while you type in any app."
          checked={visual.miniKeyboard}
          color="#00f5ff"
          onChange={flipMiniKeyboard}
        />
        {visual.miniKeyboard && (
          <>
            <Divider />
            <ToggleRow
              label="Keep Floating Keyboard After Closing App"
              description="When you close the main Sonitap window, leave only the floating keyboard running."
              checked={keepMiniKeyboardOnClose}
              color="#bf00ff"
              onChange={(value) => updateSettings({ keepMiniKeyboardOnClose: value })}
            />
          </>
        )}
        {EFFECT_TOGGLES.map((row) => (
          <Fragment key={row.field}>
            <Divider />
            <ToggleRow
              label={row.label}
              description={row.description}
              checked={visual[row.field]}
              color={row.color}
              onChange={toggle(row.field)}
            />
          </Fragment>
        ))}
      </GroupBox>

      <SectionHeader id="visual-colors" icon={Palette} title="COLOR OVERRIDES" color="#00ff88" />
      <GroupBox labelledBy="visual-colors">
        {KEY_COLOR_ROWS.map((row, index) => (
          <Fragment key={row.field}>
            {index > 0 && <Divider />}
            <ColorRow
              label={row.label}
              description={row.description}
              value={visual[row.field]}
              onChange={(text) => updateVisual(keyColorChange(row.field, text))}
            />
          </Fragment>
        ))}
        {OVERRIDE_CATEGORIES.map((category) => (
          <Fragment key={category}>
            <Divider />
            <ColorRow
              label={categoryRowLabel(category)}
              description={`Highlight color for ${category} keys.`}
              value={visual.categoryColors[category]}
              onChange={(text) =>
                // The palette is read fresh so quick edits of two rows never undo each other.
                updateVisual(categoryColorChange(useVisualSettings.getState().visual.categoryColors, category, text))
              }
            />
          </Fragment>
        ))}
      </GroupBox>

      <ResetButton label="RESET VISUAL DEFAULTS" onClick={resetVisual} />
    </PanelBody>
  );
}
