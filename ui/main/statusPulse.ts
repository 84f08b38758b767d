/**
 * The status dot's pulse ("pulse 2s cubic-bezier(.4,0,.6,1) infinite": opacity 1, 0.5
 * at the midpoint, 1 again) sampled at a few fixed steps a second instead of every
 * display frame: the same curve, drawn ten times a second.
 */
export const PULSE_PERIOD_MS = 2000;
export const PULSE_STEP_MS = 100;

// cubic-bezier(.4, 0, .6, 1): x(s) and y(s) over the curve parameter s in [0, 1].
const X1 = 0.4;
const X2 = 0.6;
const bezier = (s: number, p1: number, p2: number) => 3 * (1 - s) ** 2 * s * p1 + 3 * (1 - s) * s ** 2 * p2 + s ** 3;

/** The eased progress at time fraction `u` of one keyframe interval (x(s) = u solved by bisection). */
export function pulseEase(u: number): number {
  let low = 0;
  let high = 1;
  for (let i = 0; i < 30; i++) {
    const mid = (low + high) / 2;
    if (bezier(mid, X1, X2) < u) low = mid;
    else high = mid;
  }
  return bezier((low + high) / 2, 0, 1);
}

/** Opacity at `elapsedMs` into the endless pulse, rounded to its step. */
export function pulseOpacity(elapsedMs: number): number {
  const stepped = Math.floor(elapsedMs / PULSE_STEP_MS) * PULSE_STEP_MS;
  const phase = (stepped % PULSE_PERIOD_MS) / PULSE_PERIOD_MS;
  const half = phase < 0.5;
  const eased = pulseEase(half ? phase * 2 : phase * 2 - 1);
  return half ? 1 - 0.5 * eased : 0.5 + 0.5 * eased;
}
