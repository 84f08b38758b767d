import { memo } from "react";
import { Volume2 } from "lucide-react";
import { CATEGORY_LABELS, type KeyCategory } from "../../audio/keySounds/keyMaps";
import { useFigureOnClock, type PressFigures, type PressFiguresStore } from "../../input/pressFigures";
import { formatPercent } from "../../controls/valueFormats";
import { alphaHex } from "../../visual/colorText";
import { lastKeyColor } from "./monitorColors";

interface LastKeyBarProps {
  /** The routing's figures, of which the bar follows the last key alone. */
  figures: PressFiguresStore;
  volume: number;
  onVolume: (volume: number) => void;
}

const lastKeyOf = (figures: PressFigures) => figures.lastKey;

/** Drawn apart from the last key: a new key would otherwise rewrite the slider's attributes. */
const VolumeControl = memo(function VolumeControl({ volume, onVolume }: Pick<LastKeyBarProps, "volume" | "onVolume">) {
  const shownVolume = formatPercent(volume);
  return (
    <label className="volume-control">
      <Volume2 size={12} strokeWidth={2} aria-hidden="true" />
      <input
        type="range"
        min={0}
        max={1}
        step={0.01}
        value={volume}
        aria-label="Volume"
        aria-valuetext={shownVolume}
        onChange={(event) => onVolume(Number(event.currentTarget.value))}
      />
      <span className="volume-value" aria-hidden="true">
        {shownVolume}
      </span>
    </label>
  );
});

/**
 * The last key, drawn by the frame clock in a frame where no other box is laid out. Its colours
 * are plain "#rrggbbaa" values: the web engine keeps some memory for every new `color-mix()`
 * or custom property value in an element's own style, which would grow with every press.
 */
export const LastKeyBar = memo(function LastKeyBar({ figures, volume, onVolume }: LastKeyBarProps) {
  const lastKey = useFigureOnClock(figures, lastKeyOf);
  const color = lastKeyColor(lastKey?.category);
  const category = lastKey?.category ? (lastKey.category as KeyCategory) : undefined;
  const categoryLabel = category ? CATEGORY_LABELS[category] : undefined;
  return (
    <div
      className="last-key-bar"
      data-testid="last-key-bar"
      style={{ borderColor: lastKey ? `${color}44` : undefined }}
    >
      <div className="last-key">
        <span className="last-key-caption">LAST KEY</span>
        <span
          className="last-key-label"
          style={{ color: lastKey ? color : undefined, textShadow: `0 0 14px ${color}${alphaHex(0.45)}` }}
          data-testid="last-key-label"
        >
          {lastKey ? lastKey.label : "—"}
        </span>
      </div>
      <span className="last-key-middle">
        {categoryLabel && (
          <span
            className="last-key-badge"
            style={{ color, borderColor: `${color}44`, background: `${color}${alphaHex(0.07)}` }}
          >
            {categoryLabel.toUpperCase()}
          </span>
        )}
      </span>
      <VolumeControl volume={volume} onVolume={onVolume} />
    </div>
  );
});
