import { createFrameLane } from "./frameLanes";

/**
 * The page's one way to schedule drawing work: a callback run at most once per
 * display frame however often it is requested, reading the latest state when
 * the frame comes. Frames stop while the page is hidden (minimised or hidden
 * window), so requested work waits until the page is shown again instead of
 * being done for nobody. `minIntervalMs` spaces the runs further apart, for
 * drawings that need not follow every frame. `laterFrames` runs it that many frames
 * after the one it would take: a large drawing then does not share its frame with
 * the small ones the same input causes (the web view paints one frame's changed boxes
 * as their bounding box when they fill most of it). `ownFrame` runs it in a frame where no
 * other such drawing runs (`frameLanes.ts`): "first" for the drawing the finger waits for.
 */
export interface FrameThrottle {
  request(): void;
  cancel(): void;
}

export interface FrameThrottleOptions {
  minIntervalMs?: number;
  laterFrames?: number;
  ownFrame?: boolean | "first";
}

export function createFrameThrottle(
  callback: () => void,
  { minIntervalMs = 0, laterFrames = 0, ownFrame = false }: FrameThrottleOptions = {},
): FrameThrottle {
  let frame: number | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let lastRun = -Infinity;
  let laneWaiting = false;
  const lane = ownFrame
    ? createFrameLane(
        () => {
          laneWaiting = false;
          lastRun = performance.now();
          callback();
        },
        { first: ownFrame === "first" },
      )
    : null;

  const inFrame = (framesLeft = laterFrames) => {
    if (lane) {
      laneWaiting = true;
      lane.request();
      return;
    }
    frame = requestAnimationFrame(() => {
      if (framesLeft > 0) {
        inFrame(framesLeft - 1);
        return;
      }
      frame = null;
      lastRun = performance.now();
      callback();
    });
  };

  return {
    request() {
      if (frame !== null || timer !== null || laneWaiting) return;
      const wait = lastRun + minIntervalMs - performance.now();
      if (wait <= 0) {
        inFrame();
        return;
      }
      timer = setTimeout(() => {
        timer = null;
        inFrame();
      }, wait);
    },
    cancel() {
      if (frame !== null) cancelAnimationFrame(frame);
      if (timer !== null) clearTimeout(timer);
      lane?.cancel();
      frame = null;
      timer = null;
      laneWaiting = false;
    },
  };
}
