import { memo, useEffect, useRef, useState } from "react";
import { formatClock } from "./timeFormat";
import type { KeyPress, SubscribeKeyPresses } from "./keyPress";
import { logColor } from "./monitorColors";
import { logRowOpacity, MAX_LOG_ROWS, mergeLog } from "./logEntries";

interface LogEntry extends KeyPress {
  id: number;
}

/** Entry ids only grow for the life of the page, across recreations of the log. */
let nextEntryId = 0;

/** How often arrived presses are drawn; the log redraws at most this often however fast keys come. */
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

export function ActivityLog({ subscribe }: { subscribe: SubscribeKeyPresses }) {
  const [entries, setEntries] = useState<LogEntry[]>([]);
  const pending = useRef<LogEntry[]>([]);

  useEffect(
    () =>
      subscribe((press) => {
        pending.current.unshift({ ...press, id: nextEntryId++ });
        // Only the newest rows can ever be shown.
        if (pending.current.length > MAX_LOG_ROWS) pending.current.length = MAX_LOG_ROWS;
      }),
    [subscribe],
  );

  useEffect(() => {
    const timer = window.setInterval(() => {
      if (pending.current.length === 0) return;
      const arrived = pending.current;
      pending.current = [];
      setEntries((shown) => mergeLog(arrived, shown));
    }, LOG_FLUSH_MS);
    return () => window.clearInterval(timer);
  }, []);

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
