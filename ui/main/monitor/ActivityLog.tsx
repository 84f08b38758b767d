import { memo, useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type RefObject } from "react";
import { frameClock, FRAME_MS, type FrameWork } from "../../shell/frameClock";
import { useShownAgain } from "../panelShown";
import { formatClock } from "./timeFormat";
import type { KeyPress, KeyPresses } from "./keyPress";
import { logColor } from "./monitorColors";
import { LOG_ROW_PITCH_PX, logFadeClass, MAX_LOG_ROWS, mergeLog, visibleRowRange } from "./logEntries";

/** The log redraws at most this often however fast keys come. */
export const LOG_FLUSH_MS = 250;

/**
 * The row drawn at place `index`: its element stays there for the life of the log (its
 * place and fade never change) and only its texts and colours follow the entry shown.
 * Creating and dropping an element for every entry made the web engine's memory grow
 * for as long as the log filled.
 */
const LogRow = memo(function LogRow({ entry, index }: { entry: KeyPress; index: number }) {
  const color = logColor(entry.category);
  // Colours go in plain properties: the web engine keeps memory for every change of a
  // custom property in an element's own style.
  const newest = index === 0;
  const style: CSSProperties = {
    top: index * LOG_ROW_PITCH_PX,
    background: newest ? `${color}11` : undefined,
    borderLeftColor: newest ? color : undefined,
  };
  return (
    <li className={`log-row ${logFadeClass(index)}${newest ? " is-newest" : ""}`} data-newest={newest || undefined} style={style}>
      <span className="log-time">{formatClock(entry.timestamp)}</span>
      <span className="log-label" style={{ color }}>
        {entry.label}
      </span>
      {entry.category && <span className="log-category">{entry.category}</span>}
    </li>
  );
});

/** Which rows the scrolled viewport can show; only those exist in the document. */
function useVisibleRows(viewport: RefObject<HTMLDivElement | null>, count: number) {
  const [view, setView] = useState({ scrollTop: 0, height: 0 });
  useEffect(() => {
    const element = viewport.current;
    if (!element) return;
    const measure = () =>
      setView((shown) =>
        shown.scrollTop === element.scrollTop && shown.height === element.clientHeight
          ? shown
          : { scrollTop: element.scrollTop, height: element.clientHeight },
      );
    measure();
    element.addEventListener("scroll", measure, { passive: true });
    const resize = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : undefined;
    resize?.observe(element);
    return () => {
      element.removeEventListener("scroll", measure);
      resize?.disconnect();
    };
  }, [viewport]);
  return visibleRowRange(view.scrollTop, view.height, count);
}

/** A new log holds the latest press, if any. */
function startingLog(presses: KeyPresses): KeyPress[] {
  const latest = presses.latest();
  return latest ? [latest] : [];
}

/**
 * One row per accepted press, newest first. Presses are collected as they are
 * accepted and drawn together at the next flush, so none is lost when several
 * arrive between two drawings. A log created later starts with the latest press.
 * Rows have one fixed height, so only those in view are drawn.
 */
export function ActivityLog({ presses }: { presses: KeyPresses }) {
  const [entries, setEntries] = useState(() => startingLog(presses));
  const pending = useRef<KeyPress[]>([]);
  const viewport = useRef<HTMLDivElement>(null);
  const { first, end } = useVisibleRows(viewport, entries.length);
  // Presses made while another tab was open are not logged: back on the monitor the log
  // starts again from the latest press.
  useShownAgain(() => {
    pending.current = [];
    setEntries(startingLog(presses));
  });

  // Subscribed in the same task as the first drawing, so no press falls between the two.
  useLayoutEffect(() => {
    // Drawn by the frame clock at most every LOG_FLUSH_MS, in a frame where no other box is
    // laid out (the log is a box of its own), after the press's counter and last key.
    let lastFlush = -Infinity;
    const drawArrived: FrameWork = (now) => {
      // Kept oldest first, so a press costs an append; drawn newest first.
      const arrived = pending.current.reverse();
      pending.current = [];
      lastFlush = now;
      if (arrived.length > 0) setEntries((shown) => mergeLog(arrived, shown));
    };
    const flush = {
      request: () =>
        frameClock.requestAt(drawArrived, Math.max(lastFlush + LOG_FLUSH_MS, frameClock.now() + 2 * FRAME_MS), {
          layout: true,
        }),
      cancel: () => frameClock.cancel(drawArrived),
    };
    const unsubscribe = presses.subscribe((press) => {
      pending.current.push(press);
      // Only the newest rows can ever be shown (dropped in bulk: a press stays one append).
      if (pending.current.length > 2 * MAX_LOG_ROWS) pending.current.splice(0, MAX_LOG_ROWS);
      flush.request();
    });
    return () => {
      unsubscribe();
      flush.cancel();
    };
  }, [presses]);

  return (
    // Reachable by Tab so the keyboard can scroll it; not a live region: presses are not read out.
    <div className="log-body" ref={viewport} tabIndex={0} role="region" aria-label="Activity log">
      {entries.length === 0 ? (
        <p className="log-empty">Press any key...</p>
      ) : (
        <ol
          className="log-list"
          data-testid="activity-log"
          data-entries={entries.length}
          style={{ height: entries.length * LOG_ROW_PITCH_PX - 1 }}
        >
          {entries.slice(first, end).map((entry, offset) => (
            <LogRow key={first + offset} entry={entry} index={first + offset} />
          ))}
        </ol>
      )}
    </div>
  );
}
