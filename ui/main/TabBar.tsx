import { memo, useRef, type CSSProperties, type KeyboardEvent } from "react";
import { shortLabel, tabElementId, tabPanelElementId, TABS, type TabId } from "./tabs";
import { rovingTarget } from "../controls/rovingFocus";

interface TabBarProps {
  active: TabId;
  onSelect: (id: TabId) => void;
}

/**
 * The tab list: one Tab stop (the open tab); the arrow keys, Home and End move between the
 * tabs and open the one they reach, as a tab list does. The short label is what shows; the
 * full label names the tab.
 */
export const TabBar = memo(function TabBar({ active, onSelect }: TabBarProps) {
  const list = useRef<HTMLDivElement>(null);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const at = TABS.findIndex((tab) => tab.id === active);
    const next = rovingTarget(event.key, at, TABS.length);
    if (next === null) return;
    event.preventDefault();
    onSelect(TABS[next].id);
    list.current?.querySelector<HTMLElement>(`#${tabElementId(TABS[next].id)}`)?.focus();
  };
  return (
    <div className="tab-bar" role="tablist" aria-label="Panels" aria-orientation="vertical" ref={list} onKeyDown={onKeyDown}>
      {TABS.map(({ id, label, color, icon: Icon }) => {
        const isActive = id === active;
        return (
          <button
            key={id}
            type="button"
            role="tab"
            id={tabElementId(id)}
            className={`tab-button${isActive ? " is-active" : ""}`}
            style={{ "--tab-color": color, "--tab-ring": `${color}33`, "--tab-halo": `${color}22` } as CSSProperties}
            title={label}
            aria-selected={isActive}
            // Only the open tab's panel is sure to exist.
            aria-controls={isActive ? tabPanelElementId(id) : undefined}
            tabIndex={isActive ? 0 : -1}
            data-tab={id}
            onClick={() => onSelect(id)}
          >
            {isActive && <span className="tab-marker" aria-hidden="true" />}
            <Icon className="tab-icon" size={16} strokeWidth={2} aria-hidden="true" />
            <span className="tab-short" aria-hidden="true">
              {shortLabel(label)}
            </span>
            <span className="visually-hidden">{label}</span>
          </button>
        );
      })}
      <div className="tab-bar-foot" aria-hidden="true">
        <span style={{ width: 32 }} />
        <span style={{ width: 16 }} />
      </div>
    </div>
  );
});
