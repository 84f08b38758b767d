import { memo, type CSSProperties } from "react";
import { Minus, Square, X } from "lucide-react";
import type { DesktopAPI } from "../shell/desktopAPI";
import { TitleStatus } from "./TitleStatus";
import { RecordingMark } from "./RecordingMark";

interface TitleBarProps {
  /** The bridge client; the window buttons exist only with one. */
  api: DesktopAPI | undefined;
  /** Whether closing should leave the floating keyboard running. */
  keepMiniKeyboardOpen: boolean;
}

const WINDOW_BUTTONS = [
  { action: "minimize", label: "Minimize", color: "#ffe600", icon: Minus, iconSize: 12 },
  { action: "maximize", label: "Maximize", color: "#00f5ff", icon: Square, iconSize: 10 },
  { action: "close", label: "Close", color: "#ff0044", icon: X, iconSize: 12 },
] as const;

export const TITLE = "SONITAP";
export const VERSION = `v${__SONITAP_VERSION__}`;

/** The frameless window's own title bar: the whole bar drags the window, its buttons do not. */
export const TitleBar = memo(function TitleBar({ api, keepMiniKeyboardOpen }: TitleBarProps) {
  return (
    <header className="title-bar">
      <img className="title-icon" src="./icon.ico" alt="" width={20} height={20} draggable={false} />
      <span className="title-text">{TITLE}</span>
      <span className="title-version">{VERSION}</span>
      <span className="title-filler" aria-hidden="true" />
      <RecordingMark />
      <TitleStatus />
      {api && (
        <div className="window-buttons">
          {WINDOW_BUTTONS.map(({ action, label, color, icon: Icon, iconSize }) => (
            <button
              key={action}
              type="button"
              className="window-button"
              data-action={action}
              style={{ "--button-color": color } as CSSProperties}
              aria-label={label}
              onClick={() => (action === "close" ? api.close?.(keepMiniKeyboardOpen) : api[action]?.())}
            >
              <Icon size={iconSize} strokeWidth={2} aria-hidden="true" />
            </button>
          ))}
        </div>
      )}
    </header>
  );
});
