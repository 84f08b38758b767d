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
  { id: "profiles", label: "PROFILES", color: "#bf00ff", icon: Layers },
  { id: "settings", label: "SETTINGS", color: "#ff00aa", icon: Settings },
];

export const INITIAL_TAB: TabId = "visualizer";

export function shortLabel(label: string): string {
  return label.slice(0, 3);
}
