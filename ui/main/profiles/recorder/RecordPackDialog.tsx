import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { Mic, MousePointerClick } from "lucide-react";
import { getDesktopAPI } from "../../../shell/desktopAPI";
import { isPlainObject } from "../../../storage/storedRecord";
import { keyDisplayName } from "../../../input/keyLabels";
import { RecordKeyMap } from "./RecordKeyMap";
import { mouseTarget, stillToRecord } from "./recordTargets";
import { usePackRecorder } from "./usePackRecorder";
import "./recordPack.css";

const FOCUSABLE = "button:not(:disabled), select, input, [tabindex='0']";

/** Keeps the host's events flowing into the recorder while the dialog is open. */
function useRecorderEvents() {
  useEffect(() => {
    const api = getDesktopAPI();
    if (!api) return;
    const { hear, setLevel, saved } = usePackRecorder.getState();
    const offs = [
      api.onPackRecordingLevel((payload) => setLevel(Number(payload?.level) || 0)),
      api.onGlobalKey((payload) => payload?.type === "keydown" && hear(payload.code)),
      api.onPacksChanged((payload) => {
        if (!isPlainObject(payload)) return;
        saved({
          imported: typeof payload.imported === "string" ? payload.imported : undefined,
          error: typeof payload.error === "string" ? payload.error : undefined,
        });
      }),
    ];
    return () => offs.forEach((off) => off());
  }, []);
}

function LevelMeter({ level }: { level: number }) {
  const percent = Math.round(Math.sqrt(level) * 100); // closer to how loud it sounds
  return (
    <div className="record-meter" role="meter" aria-label="Input level" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
      <span className="record-meter-fill" style={{ width: `${percent}%` }} />
    </div>
  );
}

/**
 * "Record a Pack": choose the input, a moment of silence for the room's noise, then type
 * naturally while the program records; the map fills with the keys heard. After "Done",
 * hear any key, take one again, name the pack and save it; it is chosen at once. Escape
 * cancels at any step, and nothing is kept.
 */
export function RecordPackDialog() {
  const recorder = usePackRecorder();
  const { step, inputs, available, source, level, heard, only, keys, message } = recorder;
  const [picked, setPicked] = useState<string | null>(null);
  const [name, setName] = useState("My keyboard");
  const [author, setAuthor] = useState("");
  const dialog = useRef<HTMLDivElement>(null);
  const surface = useRef<HTMLDivElement>(null);
  useRecorderEvents();

  // Focus follows the step: the typing surface while typing, else the first control.
  useEffect(() => {
    if (step === "typing") surface.current?.focus();
    else dialog.current?.querySelector<HTMLElement>(FOCUSABLE)?.focus();
  }, [step]);

  if (step === "closed") return null;

  const heardSet = new Set(step === "typing" || step === "silence" ? [...keys.map((k) => k.code), ...heard] : keys.map((k) => k.code));
  const left = stillToRecord(heardSet);

  const onDialogKey = (event: KeyboardEvent<HTMLDivElement>) => {
    // Keys in the dialog are never the page's to sound: the microphone is listening.
    event.stopPropagation();
    if (event.key === "Escape") {
      event.preventDefault();
      recorder.cancel();
      return;
    }
    if (event.key !== "Tab" || step === "typing") return;
    // Focus stays inside the dialog.
    const items = [...(dialog.current?.querySelectorAll<HTMLElement>(FOCUSABLE) ?? [])];
    if (items.length === 0) return;
    const index = items.indexOf(document.activeElement as HTMLElement);
    const next = event.shiftKey ? (index <= 0 ? items.length - 1 : index - 1) : index === items.length - 1 ? 0 : index + 1;
    event.preventDefault();
    items[next].focus();
  };

  // While typing, every key is the user's keyboard being recorded: none acts on the page,
  // except Escape (cancel) and Ctrl+Enter (done).
  const onSurfaceKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    if (event.key === "Enter" && event.ctrlKey) {
      void recorder.done();
      return;
    }
    recorder.hear(event.code);
  };

  return (
    <div className="record-backdrop" onMouseDown={(event) => event.stopPropagation()}>
      <div
        ref={dialog}
        className="record-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="record-pack-title"
        onKeyDown={onDialogKey}
      >
        <header className="record-header">
          <Mic size={14} aria-hidden="true" />
          <h2 id="record-pack-title">RECORD A PACK</h2>
          <span className="record-live" aria-hidden="true">
            Recording
          </span>
        </header>

        {(step === "input" || step === "silence") && (
          <section className="record-step">
            <label className="record-field">
              <span>Input</span>
              <select
                value={source}
                disabled={step !== "input" || !available}
                onChange={(event) => void recorder.chooseInput(event.target.value)}
              >
                {inputs.map((input) => (
                  <option key={input.name} value={input.name}>
                    {input.description}
                  </option>
                ))}
              </select>
            </label>
            <LevelMeter level={level} />
            {step === "input" ? (
              <p className="record-hint">
                {available
                  ? "Put the microphone near your keyboard. First a moment of silence, then type naturally: every key a few times."
                  : "There is no sound server to record from."}
              </p>
            ) : (
              <p className="record-hint" role="status">
                Stay quiet for a moment: listening to the room…
              </p>
            )}
            {step === "input" && (
              <button type="button" className="record-button primary" disabled={!available} onClick={recorder.start}>
                START
              </button>
            )}
          </section>
        )}

        {step === "typing" && (
          <section className="record-step">
            <LevelMeter level={level} />
            <div
              ref={surface}
              className="record-surface"
              tabIndex={0}
              role="textbox"
              aria-label={only ? `Press ${keyDisplayName(only)} a few times` : "Type naturally"}
              onKeyDown={onSurfaceKey}
              onKeyUp={(event) => event.key !== "Escape" && event.preventDefault()}
            >
              {only ? `Press ${keyDisplayName(only)} a few times, then Done.` : "Type naturally: every key a few times."}
            </div>
            <div
              className="record-click-area"
              onPointerEnter={() => getDesktopAPI()?.countRecordingClicks(true)}
              onPointerLeave={() => getDesktopAPI()?.countRecordingClicks(false)}
              onMouseDown={(event) => {
                const code = mouseTarget(event.button);
                if (code) recorder.hear(code);
              }}
              onContextMenu={(event) => event.preventDefault()}
            >
              <MousePointerClick size={14} aria-hidden="true" /> Click here with the left and right button to record your mouse
            </div>
            <RecordKeyMap recorded={heardSet} />
            {!only && left.length > 0 && (
              <p className="record-hint">
                Still to record: {left.map((code) => keyDisplayName(code)).join(" ")}
              </p>
            )}
            <button type="button" className="record-button primary" onClick={() => void recorder.done()}>
              DONE
            </button>
            <span className="record-hint">Ctrl+Enter: done · Escape: cancel</span>
          </section>
        )}

        {(step === "review" || step === "saving") && (
          <section className="record-step">
            <p className="record-hint">
              {keys.length === 0
                ? "No key was heard. Take it again, closer to the microphone."
                : `${keys.length} ${keys.length === 1 ? "sound" : "sounds"} cut. Click a key to hear it.`}
            </p>
            <RecordKeyMap
              recorded={heardSet}
              picked={picked}
              onPick={(code) => {
                setPicked(code);
                recorder.preview(code);
              }}
            />
            <div className="record-actions">
              <button
                type="button"
                className="record-button"
                disabled={step === "saving" || !picked}
                onClick={() => picked && void recorder.takeAgain(picked)}
              >
                {picked ? `RECORD ${keyDisplayName(picked).toUpperCase()} AGAIN` : "RECORD A KEY AGAIN"}
              </button>
              <button type="button" className="record-button" disabled={step === "saving"} onClick={recorder.start}>
                RECORD MORE
              </button>
            </div>
            <label className="record-field">
              <span>Name</span>
              <input value={name} maxLength={64} onChange={(event) => setName(event.target.value)} />
            </label>
            <label className="record-field">
              <span>Author</span>
              <input value={author} maxLength={64} onChange={(event) => setAuthor(event.target.value)} />
            </label>
            <button
              type="button"
              className="record-button primary"
              disabled={step === "saving" || keys.length === 0 || name.trim() === ""}
              onClick={() => void recorder.save(name.trim(), author.trim())}
            >
              {step === "saving" ? "SAVING…" : "SAVE"}
            </button>
          </section>
        )}

        {message && (
          <p className="record-message" role="alert">
            {message}
          </p>
        )}
        <footer className="record-footer">
          <button type="button" className="record-button" onClick={recorder.cancel}>
            CANCEL
          </button>
        </footer>
      </div>
    </div>
  );
}
