import { useCallback } from "react";
import type { AudioSettings } from "../../audio/settings/audioSettings";
import type { PressFiguresStore } from "../../input/pressFigures";
import { KeyboardVisualizer } from "../../visualizer/KeyboardVisualizer";
import type { VisualSettings } from "../../visual/visualSettings";
import { ActivityLog } from "./ActivityLog";
import type { KeyPresses } from "./keyPress";
import { LastKeyBar } from "./LastKeyBar";
import { StatCards } from "./StatCards";
import "./monitor.css";

export interface MonitorPanelProps {
  /** The routing's `lastKey`, `pressedCodes`, `totalKeystrokes` and `keysPerMinute`, each followed where it is drawn. */
  figures: PressFiguresStore;
  presses: KeyPresses;
  settings: Pick<AudioSettings, "enabled" | "volume">;
  updateSettings: (changes: Partial<AudioSettings>) => void;
  visual: VisualSettings;
}

/** The "MONITOR" tab: statistics, the last key, the live keyboard and the activity log. */
export function MonitorPanel({
  figures,
  presses,
  settings,
  updateSettings,
  visual,
}: MonitorPanelProps) {
  const enabled = settings.enabled;
  const toggleSound = useCallback(() => updateSettings({ enabled: !enabled }), [updateSettings, enabled]);
  const setVolume = useCallback((volume: number) => updateSettings({ volume }), [updateSettings]);

  return (
    <div className="monitor" data-testid="monitor-panel">
      <StatCards figures={figures} soundEnabled={enabled} onToggleSound={toggleSound} />
      <LastKeyBar figures={figures} volume={settings.volume} onVolume={setVolume} />
      <div className="monitor-grid">
        <section className="visualizer-box">
          <h2 className="visualizer-title">KEYBOARD VISUALIZER</h2>
          <div className="visualizer-body">
            <KeyboardVisualizer heldKeys={figures} visual={visual} />
          </div>
        </section>
        <section className="log-box">
          <h2 className="log-title">ACTIVITY LOG</h2>
          <ActivityLog presses={presses} />
        </section>
      </div>
    </div>
  );
}
