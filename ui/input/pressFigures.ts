import { useLayoutEffect, useState } from "react";
import { useStore } from "zustand";
import { createStore, type StoreApi } from "zustand/vanilla";
import type { KeyCategory } from "../audio/keySounds/keyMaps";
import { createFrameLane } from "../shell/frameLanes";

/** An accepted key press. */
export interface KeyPressRecord {
  code: string;
  label: string;
  category: KeyCategory | null;
  /** Milliseconds since the epoch, when the press was accepted. */
  timestamp: number;
}

/**
 * What the routing shows of the presses, republished at most once per display frame.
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
 * One figure drawn in a display frame of its own (`shell/frameLanes.ts`), after the frame
 * that lights the keys: for a view in a box of its own, which the web engine then lays out
 * and repaints alone. `select` must be the same function on every render.
 */
export function useFigureInOwnFrame<T>(figures: PressFiguresStore, select: (figures: PressFigures) => T): T {
  const [shown] = useState(() => createStore(() => ({ value: select(figures.getState()) })));
  useLayoutEffect(() => {
    const changed = () => !Object.is(select(figures.getState()), shown.getState().value);
    const lane = createFrameLane(() => {
      if (changed()) shown.setState({ value: select(figures.getState()) });
    });
    const unsubscribe = figures.subscribe(() => {
      if (changed()) lane.request();
    });
    // A change made before this view followed these figures (while its panel, behind
    // another tab, followed still ones) is drawn at once, in the frame that shows it.
    if (changed()) shown.setState({ value: select(figures.getState()) });
    return () => {
      unsubscribe();
      lane.cancel();
    };
  }, [figures, shown, select]);
  return useStore(shown, (state) => state.value);
}
