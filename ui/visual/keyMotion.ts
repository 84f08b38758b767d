import { EARLY_MS, frameClock, FRAME_MS, type FrameWork } from "../shell/frameClock";

/**
 * The lit keys' animations, stepped on the page's frame clock instead of run by the web
 * engine's animations, which repaint the key in every display frame: a ripple is a handful
 * of still pictures, each shown until the next, and a release returns to idle in two. Each
 * step is the picture the smooth animation showed at that moment, and its look lives in the
 * stylesheet (`data-step`, `data-pulse`), so a step only switches an attribute.
 *
 * One frame's work serves every running animation, and each press or release costs a map
 * entry: the work is done per frame, not per event.
 */

/**
 * The ripple (0.35 s, ease-out, scale 0.5 to 3 while fading out) is shown in these steps:
 * step `n` from `RIPPLE_STEP_FRAMES[n]` thirtieths of a second after the press, then gone
 * at `RIPPLE_MS`. Early steps come every frame, where the ripple changes most.
 */
export const RIPPLE_STEP_FRAMES: readonly number[] = [0, 1, 2, 3, 5, 7, 9];
export const RIPPLE_MS = 350;
/** The glow's "pulse" (0.6 s, ease-in-out, endless) in eight steps a period. */
export const PULSE_PERIOD_MS = 600;
export const PULSE_STEPS = 8;
/** A released key shows half way back for this long, then idle. */
export const RELEASE_STEP_MS = 80;

// A step due a little after a frame is shown in it (the clock runs such work early) rather than a frame late.

/** The ripple step shown `elapsed` ms after the press, or null once it has ended. */
export function rippleStep(elapsed: number): number | null {
  if (elapsed + EARLY_MS >= RIPPLE_MS) return null;
  let step = 0;
  for (let n = 1; n < RIPPLE_STEP_FRAMES.length; n++) if (elapsed + EARLY_MS >= RIPPLE_STEP_FRAMES[n] * FRAME_MS) step = n;
  return step;
}

function nextRippleChange(elapsed: number): number {
  for (const frames of RIPPLE_STEP_FRAMES) if (frames * FRAME_MS > elapsed + EARLY_MS) return frames * FRAME_MS;
  return RIPPLE_MS;
}

const PULSE_STEP_MS = PULSE_PERIOD_MS / PULSE_STEPS;

export function pulseStep(elapsed: number): number {
  return Math.floor((elapsed + EARLY_MS) / PULSE_STEP_MS) % PULSE_STEPS;
}

interface Running {
  start: number;
  kind: "ripple" | "pulse" | "release";
  /** For a release: what returns the key to idle. */
  settle?: () => void;
}

const running = new Map<HTMLElement, Running>();

function nextChange(entry: Running, now: number): number {
  const elapsed = now - entry.start;
  if (entry.kind === "ripple") return entry.start + nextRippleChange(elapsed);
  if (entry.kind === "release") return entry.start + RELEASE_STEP_MS;
  return entry.start + (Math.floor((elapsed + EARLY_MS) / PULSE_STEP_MS) + 1) * PULSE_STEP_MS;
}

function draw(element: HTMLElement, entry: Running, now: number): boolean {
  const elapsed = now - entry.start;
  if (entry.kind === "ripple") {
    const step = rippleStep(elapsed);
    if (step === null) {
      delete element.dataset.step;
      return false;
    }
    const text = String(step);
    if (element.dataset.step !== text) element.dataset.step = text;
    return true;
  }
  if (entry.kind === "release") {
    if (elapsed + EARLY_MS < RELEASE_STEP_MS) return true;
    entry.settle?.();
    return false;
  }
  const text = String(pulseStep(elapsed));
  if (element.dataset.pulse !== text) element.dataset.pulse = text;
  return true;
}

const animate: FrameWork = (now) => {
  let next = Infinity;
  for (const [element, entry] of running) {
    if (!draw(element, entry, now)) {
      running.delete(element);
      continue;
    }
    next = Math.min(next, nextChange(entry, now));
  }
  if (next < Infinity) frameClock.requestAt(animate, next);
};

function start(element: HTMLElement, entry: Running) {
  running.set(element, entry);
  draw(element, entry, entry.start);
  frameClock.requestAt(animate, nextChange(entry, entry.start));
}

export const keyMotion = {
  /** Starts `ripple`'s steps now: called while the frame that lights its key is drawn. */
  ripple(ripple: HTMLElement): void {
    start(ripple, { start: frameClock.frameTime(), kind: "ripple" });
  },
  /** Starts the glow's pulse on `face`. */
  pulse(face: HTMLElement): void {
    start(face, { start: frameClock.frameTime(), kind: "pulse" });
  },
  /** The key's release: `settle` returns it the rest of the way to idle one step later. */
  release(key: HTMLElement, settle: () => void): void {
    start(key, { start: frameClock.frameTime(), kind: "release", settle });
  },
  /** Stops whatever runs on `element`: a ripple or pulse back at rest, a release left to its key's next look. */
  stop(element: HTMLElement): void {
    const entry = running.get(element);
    if (!entry) return;
    running.delete(element);
    if (entry.kind === "ripple") delete element.dataset.step;
    else if (entry.kind === "pulse") delete element.dataset.pulse;
  },
  /** Animations running now (for tests). */
  count: (): number => running.size,
};
