import { ChoiceCard, ChoiceGroup } from "../../controls/ChoiceCard";
import { THEMES } from "../../visual/themes";

interface ThemeGridProps {
  theme: string;
  labelledBy: string;
  onChoose: (themeId: string) => void;
}

/** One card per theme with its preview colours; the current theme is marked. */
export function ThemeGrid({ theme, labelledBy, onChoose }: ThemeGridProps) {
  return (
    <ChoiceGroup className="theme-grid" labelledBy={labelledBy} hasChoice={THEMES.some((entry) => entry.id === theme)}>
      {THEMES.map((entry) => {
        const selected = entry.id === theme;
        return (
          <ChoiceCard
            key={entry.id}
            kind="theme"
            selected={selected}
            data-theme={entry.id}
            onChoose={() => onChoose(entry.id)}
          >
            <span className="theme-swatches" aria-hidden="true">
              {entry.preview.map((color, index) => (
                <span
                  key={index}
                  className="theme-swatch"
                  style={{ background: color, boxShadow: `0 0 6px ${color}88` }}
                />
              ))}
            </span>
            <span className="theme-label">{entry.label}</span>
            <span className="theme-devanagari" lang="hi">
              {entry.devanagari}
            </span>
            <span className="theme-tagline">{entry.tagline}</span>
          </ChoiceCard>
        );
      })}
    </ChoiceGroup>
  );
}
