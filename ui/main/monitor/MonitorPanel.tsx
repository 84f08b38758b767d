import { useCallback } from "react";
import type { AudioSettings } from "../../audio/audioSettings";
import { KeyboardVisualizer } from "../../visualizer/KeyboardVisualizer";
import type { VisualSettings } from "../../visual/visualSettings";
import { ActivityLog } from "./ActivityLog";
import type { KeyPress, KeyPresses } from "./keyPress";
import { LastKeyBar } from "./LastKeyBar";
import { StatCards } from "./StatCards";
import "./monitor.css";

export interface MonitorPanelProps {
  lastKey: KeyPress | null | undefined;
  pressedCodes: ReadonlySet<string>;
  totalKeystrokes: number;
  keysPerMinute: number;
  presses: KeyPresses;
  settings: Pick<AudioSettings, "enabled" | "volume">;
  updateSettings: (changes: Partial<AudioSettings>) => void;
  visual: VisualSettings;
}

/** The "MONITOR" tab: statistics, the last key, the live keyboard and the activity log. */
export function MonitorPanel({
  lastKey,
  pressedCodes,
  totalKeystrokes,
  keysPerMinute,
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
      <StatCards
        totalKeystrokes={totalKeystrokes}
        keysPerMinute={keysPerMinute}
        soundEnabled={enabled}
        onToggleSound={toggleSound}
      />
      <LastKeyBar lastKey={lastKey} volume={settings.volume} onVolume={setVolume} />
      <div className="monitor-grid">
        <section className="visualizer-box">
          <h2 className="visualizer-title">KEYBOARD VISUALIZER</h2>
          <div className="visualizer-body">
            <KeyboardVisualizer pressedCodes={pressedCodes} visual={visual} />
          </div>
        </section>
        <section className="log-box">
          <h2 className="log-title">ACTIVITY LOG</h2>
          <div className="log-body">
            <ActivityLog presses={presses} />
          </div>
        </section>
      </div>
    </div>
  );
}
