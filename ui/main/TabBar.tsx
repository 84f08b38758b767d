import { memo, type CSSProperties } from "react";
import { shortLabel, TABS, type TabId } from "./tabs";

interface TabBarProps {
  active: TabId;
  onSelect: (id: TabId) => void;
}

export const TabBar = memo(function TabBar({ active, onSelect }: TabBarProps) {
  return (
    <nav className="tab-bar" aria-label="Panels">
      {TABS.map(({ id, label, color, icon: Icon }) => {
        const isActive = id === active;
        return (
          <button
            key={id}
            type="button"
            className={`tab-button${isActive ? " is-active" : ""}`}
            style={{ "--tab-color": color, "--tab-ring": `${color}33`, "--tab-halo": `${color}22` } as CSSProperties}
            title={label}
            aria-label={label}
            aria-pressed={isActive}
            data-tab={id}
            onClick={() => onSelect(id)}
          >
            {isActive && <span className="tab-marker" aria-hidden="true" />}
            <Icon className="tab-icon" size={16} strokeWidth={2} aria-hidden="true" />
            <span className="tab-short">{shortLabel(label)}</span>
          </button>
        );
      })}
      <div className="tab-bar-foot" aria-hidden="true">
        <span style={{ width: 32 }} />
        <span style={{ width: 16 }} />
      </div>
    </nav>
  );
});
