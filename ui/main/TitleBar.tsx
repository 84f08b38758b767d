import { memo, type CSSProperties } from "react";
import { Minus, Square, X } from "lucide-react";
import type { DesktopAPI } from "../shell/desktopAPI";

interface TitleBarProps {
  /** The bridge client; the window buttons exist only with one. */
  api: DesktopAPI | undefined;
  /** Whether closing should leave the floating keyboard running. */
  keepMiniKeyboardOpen: boolean;
}

export const TITLE = "SONITAP";
export const VERSION = "v1.0.0";

/** The frameless window's own title bar: the whole bar drags the window, its buttons do not. */
export const TitleBar = memo(function TitleBar({ api, keepMiniKeyboardOpen }: TitleBarProps) {
  return (
    <header className="title-bar">
      <img className="title-icon" src="./icon.ico" alt="" width={20} height={20} draggable={false} />
      <span className="title-text">{TITLE}</span>
      <span className="title-version">{VERSION}</span>
      <span className="title-filler" aria-hidden="true" />
      <span className="title-status">
        <span className="title-status-dot animate-pulse" aria-hidden="true" />
        ONLINE
      </span>
      {api && (
        <div className="window-buttons">
          <button
            type="button"
            className="window-button"
            data-action="minimize"
            style={{ "--button-color": "#ffe600" } as CSSProperties}
            aria-label="Minimize"
            onClick={() => api.minimize?.()}
          >
            <Minus size={12} strokeWidth={2} aria-hidden="true" />
          </button>
          <button
            type="button"
            className="window-button"
            data-action="maximize"
            style={{ "--button-color": "#00f5ff" } as CSSProperties}
            aria-label="Maximize"
            onClick={() => api.maximize?.()}
          >
            <Square size={10} strokeWidth={2} aria-hidden="true" />
          </button>
          <button
            type="button"
            className="window-button"
            data-action="close"
            style={{ "--button-color": "#ff0044" } as CSSProperties}
            aria-label="Close"
            onClick={() => api.close?.(keepMiniKeyboardOpen)}
          >
            <X size={12} strokeWidth={2} aria-hidden="true" />
          </button>
        </div>
      )}
    </header>
  );
});
