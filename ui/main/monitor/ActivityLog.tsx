import { memo, useLayoutEffect, useRef, useState } from "react";
import { createFrameThrottle } from "../../shell/frameThrottle";
import { formatClock } from "./timeFormat";
import type { KeyPress, KeyPresses } from "./keyPress";
import { logColor } from "./monitorColors";
import { logRowOpacity, MAX_LOG_ROWS, mergeLog } from "./logEntries";

interface LogEntry extends KeyPress {
  id: number;
}

/** Entry ids only grow for the life of the page, across recreations of the log. */
let nextEntryId = 0;

const entryOf = (press: KeyPress): LogEntry => ({ ...press, id: nextEntryId++ });

/** The log redraws at most this often however fast keys come. */
export const LOG_FLUSH_MS = 125;

const LogRow = memo(function LogRow({ entry, index }: { entry: LogEntry; index: number }) {
  const color = logColor(entry.category);
  const newest = index === 0;
  return (
    <li
      className="log-row"
      data-newest={newest || undefined}
      style={{
        opacity: logRowOpacity(index),
        background: newest ? `${color}11` : "transparent",
        borderLeftColor: newest ? color : "transparent",
      }}
    >
      <span className="log-time">{formatClock(entry.timestamp)}</span>
      <span className="log-label" style={{ color }}>
        {entry.label}
      </span>
      {entry.category && <span className="log-category">{entry.category}</span>}
    </li>
  );
});

/**
 * One row per accepted press, newest first. Presses are collected as they are
 * accepted and drawn together at the next flush, so none is lost when several
 * arrive between two drawings. A log created later starts with the latest press.
 */
export function ActivityLog({ presses }: { presses: KeyPresses }) {
  const [entries, setEntries] = useState<LogEntry[]>(() => {
    const latest = presses.latest();
    return latest ? [entryOf(latest)] : [];
  });
  const pending = useRef<LogEntry[]>([]);

  // Subscribed in the same task as the first drawing, so no press falls between the two.
  useLayoutEffect(() => {
    const flush = createFrameThrottle(
      () => {
        const arrived = pending.current;
        pending.current = [];
        if (arrived.length > 0) setEntries((shown) => mergeLog(arrived, shown));
      },
      { minIntervalMs: LOG_FLUSH_MS },
    );
    const unsubscribe = presses.subscribe((press) => {
      pending.current.unshift(entryOf(press));
      // Only the newest rows can ever be shown.
      if (pending.current.length > MAX_LOG_ROWS) pending.current.length = MAX_LOG_ROWS;
      flush.request();
    });
    return () => {
      unsubscribe();
      flush.cancel();
    };
  }, [presses]);

  if (entries.length === 0) {
    return <p className="log-empty">Press any key...</p>;
  }
  return (
    <ol className="log-list" data-testid="activity-log">
      {entries.map((entry, index) => (
        <LogRow key={entry.id} entry={entry} index={index} />
      ))}
    </ol>
  );
}
