import { Monitor, Palette, SlidersHorizontal } from "lucide-react";
import { PanelBody } from "../../controls/PanelBody";
import { SectionHeader } from "../../controls/SectionHeader";
import { GroupBox } from "../../controls/GroupBox";
import { RowList, type RowSpec } from "../../controls/RowList";
import { ResetButton } from "../../controls/ResetButton";
import { formatFactor, formatPercent } from "../../controls/valueFormats";
import { useVisualSettings } from "../../visual/useVisualSettings";
import { GLOW_STYLES, KEY_SHAPES, VISUAL_SETTING_RANGES, type VisualSettings } from "../../visual/visualSettings";
import { sliderBounds } from "../../storage/storedRecord";
import { useAudioSettings } from "../../audio/settings/useAudioSettings";
import { getDesktopAPI } from "../../shell/desktopAPI";
import { ThemeGrid } from "./ThemeGrid";
import { ColorRow } from "./ColorRow";
import { setMiniKeyboard } from "./miniKeyboardSwitch";
import { useHookState } from "../useHookState";
import { floatingKeyboardPointerNote } from "../captureListener";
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

type BooleanVisualField = "showLabels" | "showRipple" | "reduceMotion" | "backgroundGrid" | "backgroundOrbs" | "scanlines";

/** The "VISUAL" tab: theme, key looks, background effects, colour overrides and the floating mini keyboard. */
export function VisualPanel() {
  const visual = useVisualSettings((state) => state.visual);
  const updateVisual = useVisualSettings((state) => state.updateVisual);
  const applyTheme = useVisualSettings((state) => state.applyTheme);
  const resetVisual = useVisualSettings((state) => state.resetVisual);
  const keepMiniKeyboardOnClose = useAudioSettings((state) => state.settings.keepMiniKeyboardOnClose);
  const updateSettings = useAudioSettings((state) => state.updateSettings);
  const hookState = useHookState();

  const visualToggle = (field: BooleanVisualField, label: string, description: string, color: string): RowSpec => ({
    kind: "toggle",
    key: field,
    label,
    description,
    color,
    checked: visual[field],
    onChange: (value) => updateVisual({ [field]: value } as Partial<VisualSettings>),
  });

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
        <RowList
          rows={[
            {
              kind: "select",
              key: "keyShape",
              label: "Key Shape",
              description: "Choose the geometry used by visualized keys.",
              value: visual.keyShape,
              options: SHAPE_OPTIONS,
              onChange: (keyShape) => updateVisual({ keyShape }),
            },
            {
              kind: "select",
              key: "glowStyle",
              label: "Glow Style",
              description: "Control how glow behaves when keys are highlighted.",
              value: visual.glowStyle,
              options: GLOW_OPTIONS,
              onChange: (glowStyle) => updateVisual({ glowStyle }),
            },
            {
              kind: "slider",
              key: "glowIntensity",
              label: "Glow Intensity",
              description: "Strength of key illumination.",
              color: "#ff00aa",
              value: visual.glowIntensity,
              ...sliderBounds(VISUAL_SETTING_RANGES.glowIntensity),
              step: 0.01,
              format: formatPercent,
              onChange: (glowIntensity) => updateVisual({ glowIntensity }),
            },
            {
              kind: "slider",
              key: "keySize",
              label: "Key Size",
              description: "Scale multiplier for key rendering.",
              color: "#bf00ff",
              value: visual.keySize,
              ...sliderBounds(VISUAL_SETTING_RANGES.keySize),
              step: 0.01,
              format: formatFactor,
              onChange: (keySize) => updateVisual({ keySize }),
            },
            visualToggle("showLabels", "Show Labels", "Display key legends in the visualizer.", "#00ff88"),
            {
              kind: "toggle",
              key: "miniKeyboard",
              label: "Floating Mini Keyboard",
              description: "Show a compact keyboard near your cursor while you type in any app.",
              hint: floatingKeyboardPointerNote(hookState),
              color: "#00f5ff",
              checked: visual.miniKeyboard,
              onChange: flipMiniKeyboard,
            },
            visual.miniKeyboard && {
              kind: "toggle",
              key: "keepMiniKeyboardOnClose",
              label: "Keep Floating Keyboard After Closing App",
              description: "When you close the main Sonitap window, leave only the floating keyboard running.",
              color: "#bf00ff",
              checked: keepMiniKeyboardOnClose,
              onChange: (value) => updateSettings({ keepMiniKeyboardOnClose: value }),
            },
            visualToggle("showRipple", "Show Ripple", "Enable ripple effect on key press.", "#00f5ff"),
            visualToggle("reduceMotion", "Reduce Motion", "Light keys without ripple, fade or pulse.", "#00ff88"),
            visualToggle("backgroundGrid", "Background Grid", "Render animated background grid.", "#ffe600"),
            visualToggle("backgroundOrbs", "Background Orbs", "Render ambient color orbs in the background.", "#bf00ff"),
            visualToggle("scanlines", "Scanlines", "Apply retro scanline overlay.", "#00f5ff"),
          ]}
        />
      </GroupBox>

      <SectionHeader id="visual-colors" icon={Palette} title="COLOR OVERRIDES" color="#00ff88" />
      <GroupBox labelledBy="visual-colors">
        <RowList
          rows={[
            ...KEY_COLOR_ROWS.map(
              (row): RowSpec => ({
                kind: "custom",
                key: row.field,
                render: () => (
                  <ColorRow
                    label={row.label}
                    description={row.description}
                    value={visual[row.field]}
                    onChange={(text) => updateVisual(keyColorChange(row.field, text))}
                  />
                ),
              }),
            ),
            ...OVERRIDE_CATEGORIES.map(
              (category): RowSpec => ({
                kind: "custom",
                key: category,
                render: () => (
                  <ColorRow
                    label={categoryRowLabel(category)}
                    description={`Highlight color for ${category} keys.`}
                    value={visual.categoryColors[category]}
                    onChange={(text) =>
                      // The palette is read fresh so quick edits of two rows never undo each other.
                      updateVisual(categoryColorChange(useVisualSettings.getState().visual.categoryColors, category, text))
                    }
                  />
                ),
              }),
            ),
          ]}
        />
      </GroupBox>

      <ResetButton label="RESET VISUAL DEFAULTS" onClick={resetVisual} />
    </PanelBody>
  );
}
