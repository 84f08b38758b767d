import { useEffect, useMemo, useState, type AnimationEvent, type ReactNode } from "react";
import { useAudioSettings } from "../audio/settings/useAudioSettings";
import { useBrimtone } from "../input/useBrimtone";
import { getDesktopAPI } from "../shell/desktopAPI";
import { useVisualSettings } from "../visual/useVisualSettings";
import { BackgroundLayers } from "./BackgroundLayers";
import { LoadingScreen } from "./LoadingScreen";
import { MonitorPanel } from "./monitor/MonitorPanel";
import { ProfilesPanel } from "./profiles/ProfilesPanel";
import { SettingsPanel } from "./settings/SettingsPanel";
import { TabBar } from "./TabBar";
import { TabPanel } from "./TabPanel";
import { INITIAL_TAB, type TabId } from "./tabs";
import { TitleBar } from "./TitleBar";
import { useDesktopControls } from "./useDesktopControls";
import { useHostUpkeep } from "./useHostUpkeep";
import { useStatusAnnouncements } from "./useStatusAnnouncements";
import { StatusAnnouncer } from "../controls/StatusAnnouncer";
import { useOutputDeviceUpkeep } from "../audio/output/useOutputDeviceUpkeep";
import { VisualPanel } from "./visual-panel/VisualPanel";
import "./frame.css";

/** Time between the settings being read and the interface starting to appear. */
export const BOOT_DELAY_MS = 100;

/**
 * The main window's page: loading screen, then the frame with title bar, tab
 * bar and the active panel over the background layers.
 */
export function MainInterface() {
  const { settings, updateSettings, loaded } = useAudioSettings();
  const visual = useVisualSettings((state) => state.visual);
  // Presses redraw only what shows them (the monitor subscribes): the frame stays as it is.
  const { figures, presses } = useBrimtone(settings);
  const api = useMemo(() => getDesktopAPI(), []);
  const [activeTab, setActiveTab] = useState<TabId>(INITIAL_TAB);
  const [booted, setBooted] = useState(false);
  const [settled, setSettled] = useState(false);

  useEffect(() => {
    if (!loaded) return;
    const timer = window.setTimeout(() => setBooted(true), BOOT_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [loaded]);

  useHostUpkeep(api, {
    globalCapture: settings.globalCapture,
    miniKeyboard: visual.miniKeyboard,
    keepMiniKeyboardOnClose: settings.keepMiniKeyboardOnClose,
  });
  useOutputDeviceUpkeep(settings.outputDevice);
  useStatusAnnouncements(api);
  useDesktopControls(api, {
    muteShortcut: settings.muteShortcut,
    autoMuteFullScreen: settings.autoMuteFullScreen,
    autoMuteApps: settings.autoMuteApps,
    activeProfile: settings.activeProfile,
  });

  const { alpha, numeric, enter } = visual.categoryColors;
  const orbColors = useMemo(() => [alpha, numeric, enter] as const, [alpha, numeric, enter]);

  if (!loaded) return <LoadingScreen />;

  const frameClass = [
    "main-frame",
    "vignette",
    visual.scanlines && "scanlines",
    booted ? "boot-in" : "is-waiting",
    settled && "is-settled",
  ]
    .filter(Boolean)
    .join(" ");

  const panel = (tab: TabId, content: ReactNode) => <TabPanel tab={tab} open={activeTab === tab}>{content}</TabPanel>;

  // Once the boot-in has played, its filled end state (no offset, scale or blur)
  // is the element's own resting look; dropping the animation then spares the
  // compositor a filter over the whole window on every frame.
  const onAnimationEnd = (event: AnimationEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget && event.animationName === "bootIn") setSettled(true);
  };

  return (
    <div
      className={frameClass}
      data-testid="main-interface"
      data-booted={booted || undefined}
      onAnimationEnd={onAnimationEnd}
    >
      <StatusAnnouncer />
      <BackgroundLayers grid={visual.backgroundGrid} orbs={visual.backgroundOrbs} orbColors={orbColors} />
      <TitleBar api={api} keepMiniKeyboardOpen={settings.keepMiniKeyboardOnClose && visual.miniKeyboard} />
      <div className="main-content">
        <TabBar active={activeTab} onSelect={setActiveTab} />
        <main className="main-panel" data-panel={activeTab}>
          {panel(
            "visualizer",
            <MonitorPanel
              figures={figures}
              presses={presses}
              settings={settings}
              updateSettings={updateSettings}
              visual={visual}
            />,
          )}
          {panel("visual", <VisualPanel />)}
          {panel("profiles", <ProfilesPanel />)}
          {panel("settings", <SettingsPanel />)}
        </main>
      </div>
    </div>
  );
}
