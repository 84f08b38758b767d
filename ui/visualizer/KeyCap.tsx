import { memo, type CSSProperties } from "react";
import { useStore } from "zustand";
import type { HeldKeysStore } from "../input/pressFigures";
import { releaseFade } from "../visual/releaseFade";
import type { VisualSettings } from "../visual/visualSettings";
import type { KeyDef } from "./layout";
import {
  heldKeyShadow,
  keyGapPx,
  keyHeightPx,
  keyLegends,
  keyShapeStyle,
  keyWidthPx,
  legendSizePx,
  secondaryLegendSizePx,
} from "./keyLook";

export interface KeyCapProps {
  def: KeyDef;
  /** The held keys; each key follows only whether it is held itself (and Shift, if it has a shifted legend). */
  heldKeys: HeldKeysStore;
  /** Highlight colour as "#rrggbb". */
  color: string;
  /** The legend while Shift is held, if it has one. */
  shiftedLabel?: string;
  visual: VisualSettings;
}

interface CapLook {
  def: KeyDef;
  held: boolean;
  color: string;
  visual: VisualSettings;
}

const IDLE_LIP = "inset 0 -2px 0 rgba(0,0,0,0.4)";
// Only the release fades; a press shows at once so the key never lags the finger.
const RELEASE_TRANSITION = releaseFade("border-color", "box-shadow");

function capStyle({ def, held, color, visual }: CapLook): CSSProperties {
  const size = visual.keySize;
  const base: CSSProperties = {
    width: keyWidthPx(def.w ?? 1, size),
    height: keyHeightPx(size),
    marginLeft: keyGapPx(def, size) || undefined,
    ...keyShapeStyle(visual.keyShape),
  };
  if (!held) {
    return {
      ...base,
      background: visual.keyBaseColor,
      border: `1px solid ${visual.keyBorderColor}`,
      boxShadow: IDLE_LIP,
      transition: RELEASE_TRANSITION,
    };
  }
  return {
    ...base,
    background: `linear-gradient(135deg, ${color}44, ${color}22)`,
    border: `1px solid ${color}99`,
    boxShadow: visual.glowStyle === "none" ? "none" : heldKeyShadow(color, visual.glowIntensity),
    transform: "translateY(1px) scale(0.97)",
    transition: "none",
    animation: visual.glowStyle === "pulse" ? "glowPulse 0.6s ease-in-out infinite" : undefined,
  };
}

/** One key of the visualizer; redrawn only when one of its own inputs changes. */
export const KeyCap = memo(function KeyCap({ def, heldKeys, color, shiftedLabel, visual }: KeyCapProps) {
  const held = useStore(heldKeys, (keys) => keys.pressedCodes.has(def.code));
  const shiftHeld = useStore(
    heldKeys,
    (keys) => shiftedLabel !== undefined && (keys.pressedCodes.has("ShiftLeft") || keys.pressedCodes.has("ShiftRight")),
  );
  const { legend, secondary } = keyLegends(def, shiftHeld, shiftedLabel);
  // The corner legend the key shows without Shift: kept while Shift moves it to the middle,
  // only hidden, since an element dropped from the page stays in the web engine's memory.
  const corner = keyLegends(def, false, shiftedLabel).secondary;
  const shape = keyShapeStyle(visual.keyShape);
  return (
    <div className="vkey" data-code={def.code} data-held={held || undefined} style={capStyle({ def, held, color, visual })}>
      {visual.showRipple && (
        // The key's radius goes to the ripple's clip, which scales it (see the "ripple" keyframes).
        // The element stays for the key's life and only its animation comes and goes: the web
        // engine keeps memory for good for every element dropped from the page, and more for
        // one dropped while its animation runs, as a release within the ripple's 0.35 s does.
        <span
          className={held ? "vkey-ripple key-ripple" : "vkey-ripple"}
          style={{ "--ripple-radius": shape.borderRadius, background: `${color}44` } as CSSProperties}
        />
      )}
      {visual.showLabels && legend !== "" && (
        <span
          className="vkey-legend"
          style={{
            fontSize: legendSizePx(visual.keySize),
            color: held ? color : visual.keyLabelColor,
            textShadow: held ? `0 0 8px ${color}` : undefined,
          }}
        >
          {legend}
        </span>
      )}
      {visual.showLabels && corner !== undefined && (
        <span
          className="vkey-secondary"
          style={{
            fontSize: secondaryLegendSizePx(visual.keySize),
            color: visual.keyLabelColor,
            visibility: secondary === undefined ? "hidden" : undefined,
          }}
        >
          {corner}
        </span>
      )}
    </div>
  );
});
