import { memo } from "react";
import { normalizeKeyColor } from "../visualizer/keyLook";

interface BackgroundLayersProps {
  grid: boolean;
  orbs: boolean;
  /** Orb colours: the palette's "alpha", "numeric" and "enter" entries. */
  orbColors: readonly [string | undefined, string | undefined, string | undefined];
}

/** Grid and colour orbs behind the frame; scanlines and vignette are classes on the frame itself. */
export const BackgroundLayers = memo(function BackgroundLayers({ grid, orbs, orbColors }: BackgroundLayersProps) {
  return (
    <>
      {grid && (
        <svg className="bg-layer bg-grid" aria-hidden="true" data-layer="grid">
          <defs>
            <pattern id="sonitap-grid" width="40" height="40" patternUnits="userSpaceOnUse">
              <path d="M 40 0 L 0 0 0 40" fill="none" stroke="#1a1a4e" strokeWidth="0.5" />
            </pattern>
          </defs>
          <rect width="100%" height="100%" fill="url(#sonitap-grid)" opacity="0.5" />
        </svg>
      )}
      {orbs && (
        <div className="bg-layer bg-orbs" aria-hidden="true" data-layer="orbs">
          {orbColors.map((color, i) => (
            <div key={i} className={`bg-orb bg-orb-${i + 1}`} style={{ color: normalizeKeyColor(color) }} />
          ))}
        </div>
      )}
    </>
  );
});
