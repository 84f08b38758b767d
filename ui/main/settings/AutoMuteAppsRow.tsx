import { useCallback, useEffect, useId, useState } from "react";
import { RefreshCw, X } from "lucide-react";
import { RowText } from "../../controls/RowText";
import type { RunningApp } from "../../shell/bridgeTypes";
import type { DesktopAPI } from "../../shell/desktopAPI";
import { BRIDGE_LIST_LIMIT } from "../../shell/bridgeContract";
import { useShownAgain } from "../panelShown";

interface AutoMuteAppsRowProps {
  api: DesktopAPI;
  apps: readonly string[];
  onChange: (apps: string[]) => void;
}

/**
 * The programs that mute Sonitap while one of their windows has the focus: picked from the
 * programs with a window open now, kept by their WM_CLASS name.
 */
export function AutoMuteAppsRow({ api, apps, onChange }: AutoMuteAppsRowProps) {
  const id = useId();
  const [running, setRunning] = useState<RunningApp[]>([]);
  const [choice, setChoice] = useState("");

  const refresh = useCallback(() => {
    api.listRunningApps().then(
      (list) => setRunning(Array.isArray(list) ? list.filter((app) => typeof app?.app === "string") : []),
      () => setRunning([]),
    );
  }, [api]);
  useEffect(refresh, [refresh]);
  // Opened again, the panel offers the programs running now.
  useShownAgain(() => {
    setChoice("");
    refresh();
  });

  // The host takes so many names; a longer stored list was cut to its first ones when read.
  const full = apps.length >= BRIDGE_LIST_LIMIT;
  const offered = running.filter((app) => !apps.some((listed) => listed.toLowerCase() === app.app.toLowerCase()));
  const picked = offered.some((app) => app.app === choice) ? choice : (offered[0]?.app ?? "");

  return (
    <div className="ctl-row auto-mute-apps" role="group" aria-labelledby={`${id}-label`}>
      <RowText
        labelId={`${id}-label`}
        label="Mute for These Programs"
        descriptionId={`${id}-desc`}
        description="Silence Sonitap while one of these programs has the focus (a call, a game)"
      />
      {apps.length > 0 && (
        <ul className="auto-mute-apps-list" aria-label="Programs that mute Sonitap">
          {apps.map((app) => (
            <li key={app} className="auto-mute-app">
              <span title={app}>{app}</span>
              <button
                type="button"
                aria-label={`Remove ${app}`}
                onClick={() => onChange(apps.filter((listed) => listed !== app))}
              >
                <X size={10} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="auto-mute-apps-add">
        <select
          className="ctl-field ctl-select"
          aria-label="Program with a window open"
          value={picked}
          disabled={offered.length === 0}
          onChange={(event) => setChoice(event.currentTarget.value)}
        >
          {offered.length === 0 && <option value="">No other program has a window open</option>}
          {offered.map((app) => (
            <option key={app.app} value={app.app}>
              {app.title ? `${app.app} — ${app.title}` : app.app}
            </option>
          ))}
        </select>
        <button type="button" className="auto-mute-apps-button" aria-label="Look for programs again" onClick={refresh}>
          <RefreshCw size={12} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="auto-mute-apps-button"
          disabled={!picked || full}
          // Greyed out, it says why: nothing to add, or the list is full.
          aria-describedby={full ? `${id}-full` : !picked ? `${id}-none` : undefined}
          onClick={() => picked && !full && onChange([...apps, picked])}
        >
          ADD
        </button>
        {!picked && (
          <span className="visually-hidden" id={`${id}-none`}>
            No other program has a window open
          </span>
        )}
      </div>
      {full && (
        <p className="auto-mute-apps-full" role="note" id={`${id}-full`}>
          {`The list is full: Sonitap keeps the first ${BRIDGE_LIST_LIMIT} programs. Remove one to add another.`}
        </p>
      )}
    </div>
  );
}
