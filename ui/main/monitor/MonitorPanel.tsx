import { useCallback, useMemo } from "react";
import type { AudioSettings } from "../../audio/settings/audioSettings";
import { createPressFigures, type PressFiguresStore } from "../../input/pressFigures";
import { KeyboardVisualizer } from "../../visualizer/KeyboardVisualizer";
import type { VisualSettings } from "../../visual/visualSettings";
import { ActivityLog } from "./ActivityLog";
import type { KeyPresses } from "./keyPress";
import { LastKeyBar } from "./LastKeyBar";
import { StatCards } from "./StatCards";
import { usePanelShown } from "../panelShown";
import "./monitor.css";

/** What a monitor behind another tab follows instead of the presses: nothing. */
const NO_PRESSES: KeyPresses = { subscribe: () => () => {}, latest: () => null };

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
  // Behind another tab the monitor follows figures that hold still, so a press costs it no
  // work; opened again, each view catches up before the panel is drawn.
  const shown = usePanelShown();
  const followed = useMemo(
    () => (shown ? { figures, presses } : { figures: createPressFigures(figures.getState()), presses: NO_PRESSES }),
    [shown, figures, presses],
  );

  return (
    <div className="monitor" data-testid="monitor-panel">
      <StatCards figures={followed.figures} soundEnabled={enabled} onToggleSound={toggleSound} />
      <LastKeyBar figures={followed.figures} volume={settings.volume} onVolume={setVolume} />
      <div className="monitor-grid">
        <section className="visualizer-box">
          <h2 className="visualizer-title">KEYBOARD VISUALIZER</h2>
          <div className="visualizer-body">
            <KeyboardVisualizer heldKeys={followed.figures} visual={visual} />
          </div>
        </section>
        <section className="log-box">
          <h2 className="log-title">ACTIVITY LOG</h2>
          <ActivityLog presses={followed.presses} />
        </section>
      </div>
    </div>
  );
}
