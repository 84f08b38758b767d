import { useEffect, useId, useState } from "react";
import { RowText } from "../../controls/RowText";
import { announce } from "../../controls/announcer";
import type { DesktopAPI } from "../../shell/desktopAPI";
import { usePanelShown, useShownAgain } from "../panelShown";
import { shortcutFromKey, shortcutLabel } from "./muteShortcutText";

interface MuteShortcutRowProps {
  api: DesktopAPI;
  shortcut: string;
  onChange: (shortcut: string) => void;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * The global mute shortcut: the button shows it; pressed, it listens for the next
 * combination (Escape cancels). The host checks the combination before it is kept.
 * Listening never holds the keyboard: Tab and Shift+Tab, or the focus leaving the button,
 * end it and move on as usual.
 */
export function MuteShortcutRow({ api, shortcut, onChange }: MuteShortcutRowProps) {
  const id = useId();
  const [listening, setListening] = useState(false);
  const [problem, setShownProblem] = useState<string | undefined>();
  const setProblem = (text: string | undefined) => {
    setShownProblem(text);
    if (text) announce(text);
  };
  useShownAgain(() => {
    setListening(false);
    setProblem(undefined);
  });

  // Behind another tab it stops listening: keys typed meanwhile are nobody's shortcut.
  const shown = usePanelShown();
  useEffect(() => {
    if (!listening || !shown) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Tab" && !event.ctrlKey && !event.altKey && !event.metaKey) {
        setListening(false);
        return;
      }
      event.preventDefault();
      event.stopPropagation();
      if (event.code === "Escape" && !event.ctrlKey && !event.altKey && !event.metaKey) {
        setListening(false);
        return;
      }
      const next = shortcutFromKey(event);
      if (next === "") return;
      setListening(false);
      if (next === null) {
        setProblem("Hold Ctrl, Alt or Super together with the key.");
        return;
      }
      api.setMuteShortcut(next).then(
        () => {
          setProblem(undefined);
          onChange(next);
        },
        (error) => setProblem(messageOf(error)),
      );
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [api, listening, shown, onChange]);

  const clear = () => {
    setListening(false);
    setProblem(undefined);
    api.setMuteShortcut("").then(() => onChange(""), (error) => setProblem(messageOf(error)));
  };

  return (
    <div className="ctl-row ctl-row-head mute-shortcut" role="group" aria-labelledby={`${id}-label`}>
      <RowText
        labelId={`${id}-label`}
        label="Mute Shortcut"
        descriptionId={`${id}-desc`}
        description="Mute or unmute from any program. The keys still reach the program you type in."
        hintId={`${id}-hint`}
        hint={problem}
        hintIsProblem={problem !== undefined}
      />
      <div className="mute-shortcut-controls">
        <button
          type="button"
          className="ctl-field mute-shortcut-keys"
          aria-describedby={`${id}-desc`}
          aria-label={listening ? "Press keys for the new mute shortcut" : `Change the mute shortcut, now ${shortcutLabel(shortcut)}`}
          data-listening={listening || undefined}
          onClick={() => setListening((now) => !now)}
          onBlur={() => setListening(false)}
        >
          {listening ? "PRESS KEYS…" : shortcutLabel(shortcut)}
        </button>
        {shortcut && !listening && (
          <button type="button" className="mute-shortcut-clear" aria-label="Turn the mute shortcut off" onClick={clear}>
            ×
          </button>
        )}
      </div>
    </div>
  );
}
