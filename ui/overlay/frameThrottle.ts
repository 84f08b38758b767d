/**
 * Runs a callback at most once per display frame however often it is
 * requested; the callback reads the latest state when the frame comes.
 */
export interface FrameThrottle {
  request(): void;
  cancel(): void;
}

export function createFrameThrottle(callback: () => void): FrameThrottle {
  let pending: number | null = null;
  return {
    request() {
      if (pending !== null) return;
      pending = requestAnimationFrame(() => {
        pending = null;
        callback();
      });
    },
    cancel() {
      if (pending === null) return;
      cancelAnimationFrame(pending);
      pending = null;
    },
  };
}
