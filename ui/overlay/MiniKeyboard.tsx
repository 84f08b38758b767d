import { memo, useLayoutEffect, useMemo, useRef } from "react";
import { keyMotion } from "../visual/keyMotion";
import { useReducedMotion } from "../visual/reducedMotion";
import type { VisualSettings } from "../visual/visualSettings";
import { MINI_LAYOUT } from "./miniLayout";
import { miniKeyColor, miniKeyStyle, miniPanelStyle, releasedHalfWay } from "./miniKeyLook";

interface MiniKeyProps {
  code: string;
  w: number;
  held: boolean;
  color: string;
  keyShape: string;
  glowIntensity: number;
  keyBaseColor: string;
  keyBorderColor: string;
  reduceMotion: boolean;
}

/** One legend-less key; redrawn only when one of its own inputs changes. */
const MiniKey = memo(function MiniKey({ code, w, held, color, reduceMotion, ...look }: MiniKeyProps) {
  const element = useRef<HTMLSpanElement>(null);
  const wasHeld = useRef(held);
  // A release steps back on the frame clock: half way now, idle one step later.
  useLayoutEffect(() => {
    const key = element.current;
    const released = wasHeld.current && !held;
    wasHeld.current = held;
    if (!key) return;
    if (held) {
      keyMotion.stop(key);
      return;
    }
    if (!released || reduceMotion) return;
    const half = releasedHalfWay(color, look);
    const idle = miniKeyStyle(w, false, color, look);
    key.style.borderColor = String(half.borderColor);
    key.style.boxShadow = String(half.boxShadow);
    key.style.transform = String(half.transform);
    keyMotion.release(key, () => {
      key.style.border = String(idle.border);
      key.style.boxShadow = String(idle.boxShadow);
      key.style.transform = String(idle.transform);
    });
    // Only a change of held starts a release; the look's other inputs redraw the idle key.
  }, [held]);
  return <span ref={element} className="mini-key" data-code={code} data-held={held || undefined} style={miniKeyStyle(w, held, color, look)} />;
});

interface MiniKeyboardProps {
  visual: VisualSettings;
  held: ReadonlySet<string>;
  left: number;
  top: number;
  /** "MUTED" or "AUTO-MUTED" while Sonitap is silent. */
  muted?: string | null;
}

/** The floating keyboard: five rows of mini keys on a translucent panel. */
export function MiniKeyboard({ visual, held, left, top, muted = null }: MiniKeyboardProps) {
  const { categoryColors, keyShape, glowIntensity, keyBaseColor, keyBorderColor } = visual;
  const reduceMotion = useReducedMotion(visual.reduceMotion);
  // Colours change only with the palette, not with every key press.
  const colors = useMemo(
    () => MINI_LAYOUT.map((row) => row.map((key) => miniKeyColor(key.code, categoryColors))),
    [categoryColors],
  );
  const panelStyle = useMemo(
    () => ({ ...miniPanelStyle({ keyBaseColor, keyBorderColor }), left, top }),
    [keyBaseColor, keyBorderColor, left, top],
  );

  return (
    <div className="mini-keyboard" aria-hidden="true" data-testid="mini-keyboard" style={panelStyle}>
      {muted && <span className="mini-keyboard-muted">{muted}</span>}
      {MINI_LAYOUT.map((row, rowIndex) => (
        <div className="mini-keyboard-row" key={rowIndex}>
          {row.map((key, keyIndex) => (
            <MiniKey
              key={key.code}
              code={key.code}
              w={key.w}
              held={held.has(key.code)}
              color={colors[rowIndex][keyIndex]}
              keyShape={keyShape}
              glowIntensity={glowIntensity}
              keyBaseColor={keyBaseColor}
              keyBorderColor={keyBorderColor}
              reduceMotion={reduceMotion}
            />
          ))}
        </div>
      ))}
    </div>
  );
}
