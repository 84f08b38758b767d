// Helpers shared by the whole-program desktop tests: another application to type into,
// conditions evaluated in a page, and real pointer clicks on page controls.

import { spawn } from "node:child_process";
import { appWindow, findWindows, isMapped, pointAt, startApp, waitFor, windowGeometry, xdotool } from "../harness.mjs";

export const LONG = 120_000;

/**
 * Another X client (xev) at the given place on the screen, with the keyboard focus:
 * input made there is input made in another application. stop() ends it by its PID.
 */
export async function startOtherApp(desktop, { x, y, width, height }) {
  const child = spawn("xev", ["-geometry", `${width}x${height}+${x}+${y}`], { env: desktop.env, stdio: "ignore" });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    await exited;
  };
  try {
    const [id] = await waitFor(() => findWindows(desktop, { name: "^Event Tester$" }), LONG);
    const other = { id, stop, box: await windowGeometry(desktop, id) };
    await focusWindow(desktop, id);
    return other;
  } catch (error) {
    await stop();
    throw error;
  }
}

/**
 * The program with its main window up and its page ready (and, with `soundsLoaded`, the
 * default profile's samples loaded), then another application at `otherPlace` holding the
 * focus and the pointer: what the whole-program tests type into.
 */
export async function startProgramBesideOther(desktop, otherPlace, { soundsLoaded = false } = {}) {
  const app = await startApp(desktop);
  try {
    const main = await appWindow(desktop, app, "main", LONG);
    await app.waitForRendererReady(LONG);
    if (soundsLoaded) await app.waitForLine(/Sounds loaded for profile: nadayoga/, LONG);
    const other = await startOtherApp(desktop, otherPlace);
    await pointInto(desktop, other);
    return { app, main, other };
  } catch (error) {
    await app.stop();
    throw error;
  }
}

/** Ends what a test started, last started first; absent parts are skipped. */
export async function stopAll(...parts) {
  for (const part of parts) await part?.stop();
}

/** Gives `id` the keyboard focus and waits until the window manager reports it active. */
export async function focusWindow(desktop, id) {
  await waitFor(async () => {
    await xdotool(desktop, "windowactivate", "--sync", id);
    return Number(await xdotool(desktop, "getactivewindow")) === id;
  }, LONG, 250);
}

/** Moves the pointer to the middle of another application's window. */
export function pointInto(desktop, other) {
  const { x, y, width, height } = other.box;
  return pointAt(desktop, x + Math.floor(width / 2), y + Math.floor(height / 2));
}

/** Runs `source` in a page until it yields a truthy value, which is returned. */
export function pageCondition(app, label, source, timeoutMs = LONG) {
  return waitFor(() => app.evaluate(label, source, 20_000).catch(() => false), timeoutMs, 250);
}

/** The box of the first element matching `selector` in the main page, scrolled into view. */
export function elementBox(app, selector) {
  return pageCondition(
    app,
    "main",
    `(() => {
      const el = document.querySelector(${JSON.stringify(selector)});
      if (!el) return null;
      el.scrollIntoView({ block: "center" });
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    })()`,
  );
}

/** A real pointer click on the page element found by `selector`, at `fx`/`fy` of its box. */
export async function clickElement(desktop, app, mainId, selector, { fx = 0.5, fy = 0.5 } = {}) {
  await waitFor(() => isMapped(desktop, mainId), LONG);
  const box = await elementBox(app, selector);
  const origin = await windowGeometry(desktop, mainId);
  const x = Math.round(origin.x + box.left + box.width * fx);
  const y = Math.round(origin.y + box.top + box.height * fy);
  await pointAt(desktop, x, y);
  await xdotool(desktop, "click", "1");
}

/**
 * Clicks the element until the page shows `condition` (a JavaScript expression): a click
 * made while the window is still coming up may be lost. Only for clicks that do the same
 * when repeated (choosing a tab, a card, a point on a range).
 */
export async function clickUntil(desktop, app, mainId, selector, condition, options) {
  return waitFor(async () => {
    await clickElement(desktop, app, mainId, selector, options);
    return waitFor(() => app.evaluate("main", condition, 20_000), 5_000, 250).catch(() => false);
  }, LONG, 0);
}

/** Opens one of the main window's tabs ("visualizer", "visual", "profiles", "settings"). */
export function openTab(desktop, app, mainId, tab) {
  return clickUntil(desktop, app, mainId, `[data-tab="${tab}"]`, `document.querySelector('[data-tab="${tab}"]')?.getAttribute("aria-selected") === "true"`);
}
