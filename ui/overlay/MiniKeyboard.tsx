import { memo, useMemo } from "react";
import type { VisualSettings } from "../visual/visualSettings";
import { MINI_LAYOUT } from "./miniLayout";
import { miniKeyColor, miniKeyStyle, miniPanelStyle } from "./miniKeyLook";

interface MiniKeyProps {
  code: string;
  w: number;
  held: boolean;
  color: string;
  keyShape: string;
  glowIntensity: number;
  keyBaseColor: string;
  keyBorderColor: string;
}

/** One legend-less key; redrawn only when one of its own inputs changes. */
const MiniKey = memo(function MiniKey({ code, w, held, color, ...look }: MiniKeyProps) {
  return <span className="mini-key" data-code={code} data-held={held || undefined} style={miniKeyStyle(w, held, color, look)} />;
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
            />
          ))}
        </div>
      ))}
    </div>
  );
}
