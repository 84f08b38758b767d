import { memo, useMemo } from "react";
import { getKeyCategory } from "../audio/keySounds/keyMaps";
import { SHIFTED_KEY_LABELS } from "../input/keyLabels";
import type { HeldKeysStore } from "../input/pressFigures";
import { useReducedMotion } from "../visual/reducedMotion";
import type { VisualSettings } from "../visual/visualSettings";
import { KeyCap } from "./KeyCap";
import { buildKeyColorMap, FALLBACK_KEY_COLOR } from "./keyLook";
import {
  ALL_KEYS,
  ARROW_CLUSTER,
  FUNCTION_ROW,
  MAIN_BLOCK,
  NAVIGATION_BLOCK,
  NUMPAD_BLOCK,
  type KeyRow,
} from "./layout";
import "./visualizer.css";

const ALL_CODES = ALL_KEYS.map((def) => def.code);

export interface KeyboardVisualizerProps {
  /** The held keys (`pressedCodes`): each key subscribes to its own part, so a press redraws that key alone. */
  heldKeys: HeldKeysStore;
  visual: VisualSettings;
}

/** A full-size keyboard whose held keys light up in their category colours. */
export const KeyboardVisualizer = memo(function KeyboardVisualizer({ heldKeys, visual }: KeyboardVisualizerProps) {
  const colors = useMemo(
    () => buildKeyColorMap(ALL_CODES, visual.categoryColors, getKeyCategory),
    [visual.categoryColors],
  );
  const reduceMotion = useReducedMotion(visual.reduceMotion);

  const row = (keys: KeyRow, index: number) => (
    <div className="vkb-row" key={index}>
      {keys.map((def) => (
        <KeyCap
          key={def.code}
          def={def}
          heldKeys={heldKeys}
          color={colors.get(def.code) ?? FALLBACK_KEY_COLOR}
          shiftedLabel={SHIFTED_KEY_LABELS[def.code]}
          visual={visual}
          reduceMotion={reduceMotion}
        />
      ))}
    </div>
  );

  return (
    // A picture of the presses the activity log already lists in words: one named image for
    // assistive technology, its key caps hidden, so a press announces nothing.
    <div className="vkb-scroll" role="img" aria-label="keyboard">
      <div className="vkb" data-testid="keyboard-visualizer" aria-hidden="true">
        {row(FUNCTION_ROW, 0)}
        <div className="vkb-blocks">
          <div className="vkb-block">{MAIN_BLOCK.map(row)}</div>
          <div className="vkb-nav">
            <div className="vkb-block">{NAVIGATION_BLOCK.map(row)}</div>
            <div className="vkb-block vkb-arrows">{ARROW_CLUSTER.map(row)}</div>
          </div>
          <div className="vkb-block">{NUMPAD_BLOCK.map(row)}</div>
        </div>
      </div>
    </div>
  );
});
