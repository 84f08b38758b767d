import { memo, useLayoutEffect, useRef, type CSSProperties } from "react";
import { useStore } from "zustand";
import type { HeldKeysStore } from "../input/pressFigures";
import { mixColors } from "../visual/colorText";
import { keyMotion } from "../visual/keyMotion";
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
  /** Lit keys switch on and off with no ripple, fade or pulse. */
  reduceMotion: boolean;
}

const IDLE_LIP = "inset 0 -2px 0 rgba(0,0,0,0.4)";
// The same shadow, transparent: only its colour changes with a press, so the key is not laid out again.
const HIDDEN_LIP = "inset 0 -2px 0 rgba(0,0,0,0)";

/**
 * The key: its idle look, which a press only makes transparent (colours, not shapes, so the
 * key is only repainted, never laid out again: a layout in the same frame as another box's
 * change makes the web engine lay out and repaint the whole panel).
 */
function capStyle(def: KeyDef, held: boolean, visual: VisualSettings): CSSProperties {
  const size = visual.keySize;
  return {
    width: keyWidthPx(def.w ?? 1, size),
    height: keyHeightPx(size),
    marginLeft: keyGapPx(def, size) || undefined,
    ...keyShapeStyle(visual.keyShape),
    background: held ? "transparent" : visual.keyBaseColor,
    border: `1px solid ${held ? "transparent" : visual.keyBorderColor}`,
    boxShadow: held ? HIDDEN_LIP : IDLE_LIP,
  };
}

/** The held look, drawn once over the key and only shown while it is held. */
function faceStyle(color: string, visual: VisualSettings): CSSProperties {
  return {
    ...keyShapeStyle(visual.keyShape),
    background: `linear-gradient(135deg, ${color}44, ${color}22)`,
    border: `1px solid ${color}99`,
    boxShadow: visual.glowStyle === "none" ? "none" : heldKeyShadow(color, visual.glowIntensity),
  };
}

interface LegendsProps {
  legend: string;
  corner: string | undefined;
  cornerShown: boolean;
  color: string;
  glow?: string;
  visual: VisualSettings;
}

function Legends({ legend, corner, cornerShown, color, glow, visual }: LegendsProps) {
  if (!visual.showLabels) return null;
  return (
    <>
      {legend !== "" && (
        <span className="vkey-legend" style={{ fontSize: legendSizePx(visual.keySize), color, textShadow: glow }}>
          {legend}
        </span>
      )}
      {corner !== undefined && (
        <span
          className="vkey-secondary"
          style={{
            fontSize: secondaryLegendSizePx(visual.keySize),
            color: visual.keyLabelColor,
            visibility: cornerShown ? undefined : "hidden",
          }}
        >
          {corner}
        </span>
      )}
    </>
  );
}

/** One key of the visualizer; redrawn only when one of its own inputs changes. */
export const KeyCap = memo(function KeyCap({ def, heldKeys, color, shiftedLabel, visual, reduceMotion }: KeyCapProps) {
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
  const key = useRef<HTMLDivElement>(null);
  const face = useRef<HTMLSpanElement>(null);
  const ripple = useRef<HTMLSpanElement>(null);
  const wasHeld = useRef(held);

  // Animations start and stop with the frame that lights or darkens the key.
  useLayoutEffect(() => {
    const keyElement = key.current;
    const faceElement = face.current;
    const rippleElement = ripple.current;
    if (!keyElement || !faceElement) return;
    const released = wasHeld.current && !held;
    wasHeld.current = held;
    if (held) {
      keyMotion.stop(keyElement);
      if (rippleElement && !reduceMotion) keyMotion.ripple(rippleElement);
      if (visual.glowStyle === "pulse" && !reduceMotion) keyMotion.pulse(faceElement);
      return () => {
        if (rippleElement) keyMotion.stop(rippleElement);
        keyMotion.stop(faceElement);
      };
    }
    if (released && !reduceMotion) {
      // Half way back with the release, idle one step later: the border's colour alone,
      // as a smooth fade of border and glow showed it then (the glow has gone at half way).
      const idleBorder = visual.keyBorderColor;
      keyElement.style.borderColor = mixColors(`${color}99`, idleBorder, 0.5);
      keyMotion.release(keyElement, () => {
        keyElement.style.borderColor = idleBorder;
      });
    }
    return undefined;
  }, [held, reduceMotion, visual.glowStyle, visual.keyBorderColor, color]);
  useLayoutEffect(() => () => {
    if (key.current) keyMotion.stop(key.current);
  }, []);

  return (
    <div ref={key} className="vkey" data-code={def.code} data-held={held || undefined} style={capStyle(def, held, visual)}>
      <span className="vkey-clip vkey-rest" style={{ borderRadius: shape.borderRadius, visibility: held ? "hidden" : undefined }}>
        <Legends legend={legend} corner={corner} cornerShown={secondary !== undefined} color={visual.keyLabelColor} visual={visual} />
      </span>
      <span ref={face} className="vkey-face" style={{ ...faceStyle(color, visual), visibility: held ? "visible" : undefined }}>
        <span className="vkey-clip" style={{ borderRadius: shape.borderRadius }}>
          {visual.showRipple && (
            // The ripple's element stays for the key's life and only its steps come and go:
            // the web engine keeps memory for good for every element dropped from the page.
            <span
              ref={ripple}
              className="vkey-ripple"
              style={{ "--ripple-radius": shape.borderRadius, background: `${color}44` } as CSSProperties}
            />
          )}
          <Legends
            legend={legend}
            corner={corner}
            cornerShown={secondary !== undefined}
            color={color}
            glow={`0 0 8px ${color}`}
            visual={visual}
          />
        </span>
      </span>
    </div>
  );
});
