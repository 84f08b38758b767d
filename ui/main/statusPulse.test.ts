import { describe, expect, it } from "vitest";
import { PULSE_PERIOD_MS, PULSE_STEP_MS, pulseEase, pulseOpacity } from "./statusPulse";

describe("status pulse steps", () => {
  it("follows cubic-bezier(.4,0,.6,1): symmetric, slow at both ends", () => {
    expect(pulseEase(0)).toBeCloseTo(0, 5);
    expect(pulseEase(0.5)).toBeCloseTo(0.5, 5);
    expect(pulseEase(1)).toBeCloseTo(1, 5);
    expect(pulseEase(0.25) + pulseEase(0.75)).toBeCloseTo(1, 5);
    expect(pulseEase(0.1)).toBeLessThan(0.1);
  });

  it.each([
    [0, 1],
    [PULSE_PERIOD_MS / 4, 0.75],
    [PULSE_PERIOD_MS / 2, 0.5],
    [(3 * PULSE_PERIOD_MS) / 4, 0.75],
    [PULSE_PERIOD_MS, 1],
    [PULSE_PERIOD_MS / 2 + PULSE_STEP_MS / 2, 0.5],
  ])("at %i ms the dot is at opacity %f", (ms, opacity) => {
    expect(pulseOpacity(ms)).toBeCloseTo(opacity, 5);
  });
});
