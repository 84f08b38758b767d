import { keyDisplayName } from "../../../input/keyLabels";
import { RECORD_ROWS, RECORD_TARGETS } from "./recordTargets";

interface RecordKeyMapProps {
  /** Keys that have a sound (heard in this take, or cut from it). */
  recorded: ReadonlySet<string>;
  /** Clicking a recorded key: hear it (and pick it for taking again). */
  onPick?: (code: string) => void;
  picked?: string | null;
}

const label = (code: string) =>
  code === "MouseLeft" ? "Left click" : code === "MouseRight" ? "Right click" : keyDisplayName(code);

/**
 * The keyboard map of "Record a Pack": the keys asked for, lit once recorded, and after them
 * any other key heard. With `onPick`, a recorded key is a button that plays it.
 */
export function RecordKeyMap({ recorded, onPick, picked }: RecordKeyMapProps) {
  const extra = [...recorded].filter((code) => !RECORD_TARGETS.includes(code));
  const key = (code: string) => {
    const has = recorded.has(code);
    const className = `record-key${has ? " recorded" : ""}${picked === code ? " picked" : ""}${code === "Space" ? " wide" : ""}`;
    const text = label(code);
    return onPick && has ? (
      <button
        key={code}
        type="button"
        className={className}
        data-code={code}
        aria-pressed={picked === code}
        aria-label={`${text}: hear it`}
        onClick={() => onPick(code)}
      >
        {text}
      </button>
    ) : (
      <span key={code} className={className} data-code={code} aria-label={`${text}${has ? ", recorded" : ", still to record"}`}>
        {text}
      </span>
    );
  };
  return (
    <div className="record-map" role="group" aria-label="Keys recorded">
      {RECORD_ROWS.map((row, index) => (
        <div key={index} className="record-map-row">
          {row.map(key)}
        </div>
      ))}
      {extra.length > 0 && <div className="record-map-row record-map-extra">{extra.map(key)}</div>}
    </div>
  );
}
