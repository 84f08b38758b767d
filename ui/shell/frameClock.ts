import { flushSync } from "react-dom";

/**
 * The page's one frame clock: every visible change goes through it.
 *
 * Without a GPU every frame that changes anything costs the web engine a fixed price
 * (a few milliseconds of CPU) whatever it draws, so the page draws as few frames as it
 * can: at most `FRAMES_PER_SECOND` while anything changes and none while nothing does.
 * Work asked for is run in the next frame, all of it together (React's updates included,
 * committed before the frame is painted). Work asked for a later moment (`requestAt`)
 * runs in the first frame at or after it.
 *
 * One exception: work that changes what a contained box holds (a text, a list) makes the
 * web engine lay that box out, and it lays out one such box alone per frame: with two in one
 * frame it lays out and repaints the whole window. Such work is asked for with `layout`
 * and each frame runs at most one of it (the longest waiting), beside any amount of work
 * that only repaints (a lit key's face, an animation's step). Frames follow the display's (`requestAnimationFrame`), so a hidden page runs
 * none: what it asked for waits until it is shown and is then drawn at once.
 *
 * Nothing else in the page calls `requestAnimationFrame` or runs a timer that draws.
 */
export const FRAMES_PER_SECOND = 30;
export const FRAME_MS = 1000 / FRAMES_PER_SECOND;
/** Display frames come every 16.7 ms; a frame at least this long after the last one may run. */
const MIN_GAP_MS = FRAME_MS - 4;
/** Work due this little after a frame is drawn in it rather than in a frame of its own. */
export const EARLY_MS = FRAME_MS / 2;

/** Work for one frame; `now` is the frame's time on `performance.now()`'s scale. */
export type FrameWork = (now: number) => void;

const dueAt = new Map<FrameWork, number>();
const laysOut = new Set<FrameWork>();
let displayFrame: number | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;
let timerDue = Infinity;
let lastFrame = -Infinity;
let framesRun = 0;
let inFrame: number | null = null;

function earliestDue(): number {
  let earliest = Infinity;
  for (const due of dueAt.values()) if (due < earliest) earliest = due;
  return earliest;
}

function run(work: FrameWork, now: number) {
  try {
    work(now);
  } catch (error) {
    queueMicrotask(() => {
      throw error;
    });
  }
}

function runFrame() {
  // The clock's own time, not the display frame's stamp: due times are on this scale.
  const now = performance.now();
  displayFrame = null;
  if (now - lastFrame < MIN_GAP_MS) {
    displayFrame = requestAnimationFrame(runFrame);
    return;
  }
  const ready: FrameWork[] = [];
  let layoutTaken = false;
  // Work due within this frame's span is drawn now rather than in a frame of its own.
  for (const [work, due] of dueAt) {
    if (due > now + EARLY_MS) continue;
    if (laysOut.has(work)) {
      if (layoutTaken) continue;
      layoutTaken = true;
    }
    ready.push(work);
  }
  if (ready.length > 0) {
    lastFrame = now;
    framesRun += 1;
    for (const work of ready) {
      dueAt.delete(work);
      laysOut.delete(work);
    }
    inFrame = now;
    flushSync(() => {
      for (const work of ready) run(work, now);
      // Layout work asked for by this frame's work (a figure the lit keys' publication
      // changed) joins it when no box was laid out yet.
      if (!layoutTaken) {
        const asked = [...laysOut].find((work) => (dueAt.get(work) ?? Infinity) <= now + EARLY_MS);
        if (asked) {
          dueAt.delete(asked);
          laysOut.delete(asked);
          run(asked, now);
        }
      }
    });
    inFrame = null;
  }
  schedule();
}

function schedule() {
  if (displayFrame !== null || dueAt.size === 0) return;
  const now = performance.now();
  // The next display frame, or a sleep until the frame before the earliest due moment.
  const wake = Math.max(earliestDue() - EARLY_MS, lastFrame + MIN_GAP_MS) - 1000 / 60;
  if (wake <= now) {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    timerDue = Infinity;
    displayFrame = requestAnimationFrame(runFrame);
    return;
  }
  if (timer !== null && timerDue <= wake) return;
  if (timer !== null) clearTimeout(timer);
  timerDue = wake;
  timer = setTimeout(() => {
    timer = null;
    timerDue = Infinity;
    if (displayFrame === null && dueAt.size > 0) displayFrame = requestAnimationFrame(runFrame);
  }, wake - now);
}

export interface FrameOptions {
  /** The work lays out a contained box: at most one such work runs in a frame. */
  layout?: boolean;
}

export const frameClock = {
  /** Runs `work` in the next frame; asked again before that, it still runs once (and keeps its place). */
  request(work: FrameWork, options: FrameOptions = {}): void {
    frameClock.requestAt(work, -Infinity, options);
  },
  /** Runs `work` in the first frame at or after `time` (on `performance.now()`'s scale). */
  requestAt(work: FrameWork, time: number, { layout = false }: FrameOptions = {}): void {
    if (layout) laysOut.add(work);
    const waiting = dueAt.get(work);
    if (waiting !== undefined && waiting <= time) return;
    dueAt.set(work, time);
    schedule();
  },
  cancel(work: FrameWork): void {
    dueAt.delete(work);
    laysOut.delete(work);
    if (dueAt.size > 0) return;
    if (displayFrame !== null) cancelAnimationFrame(displayFrame);
    if (timer !== null) clearTimeout(timer);
    displayFrame = null;
    timer = null;
    timerDue = Infinity;
  },
  now: (): number => performance.now(),
  /** The time of the frame being drawn, or the time now outside a frame. */
  frameTime: (): number => inFrame ?? performance.now(),
  /** Frames that ran work since the page loaded. */
  frames: (): number => framesRun,
  /** Forgets all waiting work (between unit tests, whose fake timers drop pending frames). */
  reset(): void {
    dueAt.clear();
    laysOut.clear();
    displayFrame = null;
    timer = null;
    timerDue = Infinity;
    lastFrame = -Infinity;
    inFrame = null;
  },
};

// Read by the desktop and browser tests, which count the page's frames.
Object.defineProperty(globalThis, "__SONITAP_FRAMES__", { get: () => framesRun, configurable: true });
