import { useLayoutEffect, useState } from "react";
import { useStore } from "zustand";
import { createStore, type StoreApi } from "zustand/vanilla";
import type { KeyCategory } from "../audio/keySounds/keyMaps";
import { frameClock, type FrameWork } from "../shell/frameClock";

/** An accepted key press. */
export interface KeyPressRecord {
  code: string;
  label: string;
  category: KeyCategory | null;
  /** Milliseconds since the epoch, when the press was accepted. */
  timestamp: number;
}

/**
 * What the routing shows of the presses, republished at most once per frame of the page's frame clock.
 * The views that draw one figure subscribe to that figure alone, so a press redraws the
 * pressed key, the counters and the last key, and nothing around them.
 */
export interface PressFigures {
  lastKey: KeyPressRecord | null;
  /** Keys held down. */
  pressedCodes: ReadonlySet<string>;
  totalKeystrokes: number;
  /** Accepted presses within the last minute, refreshed twice a second while the page is seen. */
  keysPerMinute: number;
}

export type PressFiguresStore = StoreApi<PressFigures>;

/** The held keys alone: what a keyboard drawing needs of the figures. */
export type HeldKeysStore = StoreApi<Pick<PressFigures, "pressedCodes">>;

export function createPressFigures(initial: Partial<PressFigures> = {}): PressFiguresStore {
  return createStore<PressFigures>(() => ({
    lastKey: null,
    pressedCodes: new Set<string>(),
    totalKeystrokes: 0,
    keysPerMinute: 0,
    ...initial,
  }));
}

/** One figure, redrawn only when it changes. */
export function usePressFigure<T>(figures: PressFiguresStore, select: (figures: PressFigures) => T): T {
  return useStore(figures, select);
}

/**
 * One figure shown in a box of its own, which its change lays out (a text): drawn by the
 * frame clock as layout work, so at most one such box changes per frame (the lit keys, which
 * only repaint, share any frame). `select` must be the same function on every render.
 */
export function useFigureOnClock<T>(figures: PressFiguresStore, select: (figures: PressFigures) => T): T {
  const [shown] = useState(() => createStore(() => ({ value: select(figures.getState()) })));
  useLayoutEffect(() => {
    const changed = () => !Object.is(select(figures.getState()), shown.getState().value);
    const draw: FrameWork = () => {
      if (changed()) shown.setState({ value: select(figures.getState()) });
    };
    const unsubscribe = figures.subscribe(() => {
      if (changed()) frameClock.request(draw, { layout: true });
    });
    // A change made before this view followed these figures (while its panel, behind
    // another tab, followed still ones) is drawn at once, in the frame that shows it.
    if (changed()) shown.setState({ value: select(figures.getState()) });
    return () => {
      unsubscribe();
      frameClock.cancel(draw);
    };
  }, [figures, shown, select]);
  return useStore(shown, (state) => state.value);
}
