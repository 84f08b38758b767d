import { useEffect, useState } from "react";
import type { KeyCategory } from "../audio/keySounds/keyMaps";
import { frameClock, type FrameWork } from "../shell/frameClock";
import { usePageVisible } from "../shell/usePageVisible";
import { createPressFeed, type PressFeed } from "./pressFeed";
import { createPressFigures, type KeyPressRecord, type PressFigures, type PressFiguresStore } from "./pressFigures";

export const KPM_WINDOW_MS = 60_000;
export const KPM_REFRESH_MS = 500;
const PRESS_TIMES_LIMIT = 4096;

/**
 * The routing's output. Publishing the figures re-renders nobody by itself: views
 * subscribe to the figures they draw (`usePressFigure`). Reading a figure here gives
 * its latest published value.
 */
export interface BrimtoneState extends Readonly<PressFigures> {
  figures: PressFiguresStore;
  /** Every accepted press, as it is accepted. */
  presses: PressFeed<KeyPressRecord>;
}

/** The keys held and the figures drawn from the presses, as the routing records them. */
export interface PressStatistics {
  /** The keys held now; the routing adds and removes them. */
  readonly held: Set<string>;
  readonly state: BrimtoneState;
  /** One accepted press, counted and published. */
  countPress(code: string, label: string, category: KeyCategory | null): void;
  /** The held keys changed: they are drawn at the next frame. */
  heldChanged(): void;
}

function sameMembers(held: ReadonlySet<string>, published: ReadonlySet<string>) {
  if (held.size !== published.size) return false;
  for (const code of held) if (!published.has(code)) return false;
  return true;
}

/** Keeps the held keys, the press count and the keys per minute, and publishes them. */
export function usePressStatistics(): PressStatistics {
  const [statistics] = useState(() => {
    const held = new Set<string>();
    const counts = { total: 0, pressTimes: [] as number[] };
    const figures = createPressFigures();
    const presses = createPressFeed<KeyPressRecord>();
    // Keys come faster than frames, and a hidden page draws no frames at all: the
    // figures are drawn once per frame from what the handlers recorded meanwhile, all of
    // them (held keys, count, last key) in the same frame.
    const publish: FrameWork = () => {
      const shown = figures.getState();
      const lastKey = presses.latest();
      const pressedCodes = sameMembers(held, shown.pressedCodes) ? shown.pressedCodes : new Set(held);
      const total = counts.total;
      if (lastKey === shown.lastKey && pressedCodes === shown.pressedCodes && total === shown.totalKeystrokes) return;
      figures.setState({ lastKey, pressedCodes, totalKeystrokes: total });
    };
    const publication = {
      request: () => frameClock.request(publish),
      cancel: () => frameClock.cancel(publish),
    };
    const state: BrimtoneState = {
      figures,
      presses,
      get lastKey() {
        return figures.getState().lastKey;
      },
      get pressedCodes() {
        return figures.getState().pressedCodes;
      },
      get totalKeystrokes() {
        return figures.getState().totalKeystrokes;
      },
      get keysPerMinute() {
        return figures.getState().keysPerMinute;
      },
    };
    return {
      held,
      state,
      counts,
      publication,
      countPress(code: string, label: string, category: KeyCategory | null) {
        const now = Date.now();
        counts.pressTimes.push(now);
        // Unseen, the refresh below does not run: keep the list from growing meanwhile.
        if (counts.pressTimes.length > PRESS_TIMES_LIMIT) {
          counts.pressTimes = counts.pressTimes.filter((time) => now - time < KPM_WINDOW_MS);
        }
        counts.total += 1;
        presses.publish({ code, label, category, timestamp: now });
        publication.request();
      },
      heldChanged() {
        publication.request();
      },
    };
  });
  const { counts, publication, state } = statistics;
  const { figures } = state;

  // Refreshed only while the page is seen, in the frames of the clock; shown again, it is right at once.
  const pageVisible = usePageVisible();
  useEffect(() => {
    if (!pageVisible) return;
    const refresh: FrameWork = (now) => {
      const time = Date.now();
      const recent = counts.pressTimes.filter((pressed) => time - pressed < KPM_WINDOW_MS);
      counts.pressTimes = recent;
      if (figures.getState().keysPerMinute !== recent.length) figures.setState({ keysPerMinute: recent.length });
      frameClock.requestAt(refresh, now + KPM_REFRESH_MS);
    };
    frameClock.request(refresh);
    return () => frameClock.cancel(refresh);
  }, [pageVisible, figures, counts]);

  // A frame requested after the last draw would otherwise still be pending.
  useEffect(() => () => publication.cancel(), [publication]);

  return statistics;
}
