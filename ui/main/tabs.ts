import { Activity, Layers, Palette, Settings, type LucideIcon } from "lucide-react";

export type TabId = "visualizer" | "visual" | "profiles" | "settings";

export interface TabDef {
  id: TabId;
  label: string;
  color: string;
  icon: LucideIcon;
}

/** The four tabs in tab-bar order; every start opens on the first. */
export const TABS: readonly TabDef[] = [
  { id: "visualizer", label: "MONITOR", color: "#00f5ff", icon: Activity },
  { id: "visual", label: "VISUAL", color: "#00ff88", icon: Palette },
  // "#bf00ff" lightened to the nearest shade whose short label reads at 4.5:1 on the active tab.
  { id: "profiles", label: "PROFILES", color: "#c721ff", icon: Layers },
  { id: "settings", label: "SETTINGS", color: "#ff00aa", icon: Settings },
];

export const INITIAL_TAB: TabId = "visualizer";

export function shortLabel(label: string): string {
  return label.slice(0, 3);
}

/** Element ids tying each tab to its panel for assistive technology. */
export const tabElementId = (id: TabId) => `tab-${id}`;
export const tabPanelElementId = (id: TabId) => `panel-${id}`;
