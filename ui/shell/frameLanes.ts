/**
 * Drawings that each take a display frame of their own.
 *
 * The web engine lays out a changed box alone when it is size-contained, and then repaints
 * only that box; but it keeps one such box per frame, and when two contained boxes change in
 * the same frame it lays out and repaints the whole page around them. So every drawing that
 * changes what a contained box holds (the lit keys, a counter, the last key, the log, the
 * clock) asks for a frame here, and each frame runs one of them: the oldest request first,
 * except that a `first` lane (what the finger waits for: the held keys) goes ahead, though
 * never in two frames running while others wait. A lane asked for again while it waits keeps
 * its place and runs once. Frames stop while the page is hidden, so the lanes wait with them.
 */
export interface FrameLane {
  request(): void;
  cancel(): void;
}

interface Waiting {
  run: () => void;
  first: boolean;
}

const queue: Waiting[] = [];
let frame: number | null = null;
let lastRanFirst = false;

function next(): Waiting | undefined {
  const urgent = queue.findIndex((lane) => lane.first);
  const other = queue.findIndex((lane) => !lane.first);
  const index = urgent >= 0 && (!lastRanFirst || other < 0) ? urgent : other;
  return index >= 0 ? queue.splice(index, 1)[0] : undefined;
}

function schedule() {
  if (frame !== null || queue.length === 0) return;
  frame = requestAnimationFrame(() => {
    frame = null;
    const lane = next();
    if (lane) {
      lastRanFirst = lane.first;
      lane.run();
    }
    schedule();
  });
}

export function createFrameLane(draw: () => void, { first = false }: { first?: boolean } = {}): FrameLane {
  const lane: Waiting = { run: draw, first };
  return {
    request() {
      if (!queue.includes(lane)) queue.push(lane);
      schedule();
    },
    cancel() {
      const index = queue.indexOf(lane);
      if (index >= 0) queue.splice(index, 1);
      if (queue.length === 0 && frame !== null) {
        cancelAnimationFrame(frame);
        frame = null;
      }
    },
  };
}
