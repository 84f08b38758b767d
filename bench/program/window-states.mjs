// The main window's states the benchmarks measure in, each entered from the state before
// it on a running session (see startSession in common.mjs):
//   background  another application has the focus (where a session starts);
//   focused     the main window has the focus;
//   minimised   the main window is minimised;
//   reduced     in the background with "Reduce Motion" on (turned off again on leaving);
//   page-hidden in the background with the whole page hidden (`#root { display: none }`):
//               the floor of scripts, the host and the sound, with nothing drawn;
//   hidden      the main window is closed with the floating keyboard kept, so only the
//               floating keyboard's overlay window is shown.
// "hidden" cannot be left again, so it comes last.

import { appWindow, isMapped, pointAt, waitFor, windowGeometry, xdotool } from "../../e2e/harness.mjs";
import { focusWindow, pageCondition, pointInto } from "../../e2e/program-support/session.mjs";

export const WINDOW_STATES = ["background", "focused", "minimised", "reduced", "page-hidden", "hidden"];

export const STATE_LABELS = {
  background: "background (another program focused)",
  focused: "main window focused",
  minimised: "main window minimised",
  reduced: 'background, "Reduce Motion" on',
  "page-hidden": "background, page hidden (the floor)",
  hidden: "hidden, floating keyboard shown",
};

const LONG = 120_000;

/** Clicks the centre of the main page's element found by `locate` until `done` holds. */
async function clickUntil(session, mainId, locate, done) {
  const { app, desktop } = session;
  await waitFor(async () => {
    const box = await pageCondition(
      app,
      "main",
      `(() => { const el = ${locate}; if (!el) return null; el.scrollIntoView({ block: "center" });
        const r = el.getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }; })()`,
    );
    const origin = await windowGeometry(desktop, mainId);
    await pointAt(desktop, origin.x + box.x, origin.y + box.y);
    await xdotool(desktop, "click", "1");
    return pageCondition(app, "main", done, 5_000).catch(() => false);
  }, LONG, 0);
}

const switchOf = (label) =>
  `[...document.querySelectorAll(".ctl-label")].find((l) => l.textContent === ${JSON.stringify(label)})?.closest(".ctl-row")?.querySelector('[role="switch"]')`;

async function turnOn(session, mainId, label, on = true) {
  await clickUntil(session, mainId, switchOf(label), `${switchOf(label)}?.getAttribute("aria-checked") === "${on}"`);
}

const openTab = (session, mainId, tab) =>
  clickUntil(session, mainId, `document.querySelector('[data-tab="${tab}"]')`, `document.querySelector('[data-tab="${tab}"]')?.getAttribute("aria-selected") === "true"`);

/**
 * Turns on the switch labelled `label` on the main window's tab `tab` with real clicks,
 * then goes back to the monitor and gives the focus back to the other application.
 */
export async function switchOn(session, tab, label) {
  const { app, desktop, other } = session;
  const mainId = await appWindow(desktop, app, "main", LONG);
  await focusWindow(desktop, mainId);
  await openTab(session, mainId, tab);
  await turnOn(session, mainId, label);
  await openTab(session, mainId, "visualizer");
  await focusWindow(desktop, other.id);
  await pointInto(desktop, other);
}

const PAGE_HIDDEN_CSS = "#root { display: none !important; }";

/** Undoes what entering `state` changed beyond the window itself, before the next state. */
export async function leaveWindowState(session, state) {
  const { app, desktop, other } = session;
  const mainId = await appWindow(desktop, app, "main", LONG);
  if (state === "reduced") {
    await focusWindow(desktop, mainId);
    await openTab(session, mainId, "visual");
    await turnOn(session, mainId, "Reduce Motion", false);
    await openTab(session, mainId, "visualizer");
    await focusWindow(desktop, other.id);
    await pointInto(desktop, other);
  } else if (state === "page-hidden") {
    await pageCondition(app, "main", `(document.getElementById("bench-page-hidden")?.remove(), true)`);
  }
}

/** Brings the session's main window into `state`; resolves once the window manager shows it. */
export async function enterWindowState(session, state) {
  const { app, desktop, other } = session;
  const mainId = await appWindow(desktop, app, "main", LONG);
  switch (state) {
    case "reduced":
      await xdotool(desktop, "windowmap", "--sync", mainId);
      await focusWindow(desktop, mainId);
      await openTab(session, mainId, "visual");
      await turnOn(session, mainId, "Reduce Motion");
      await openTab(session, mainId, "visualizer");
      await focusWindow(desktop, other.id);
      await pointInto(desktop, other);
      return;
    case "page-hidden":
      await xdotool(desktop, "windowmap", "--sync", mainId);
      await focusWindow(desktop, other.id);
      await pointInto(desktop, other);
      await pageCondition(
        app,
        "main",
        `(() => { const style = document.createElement("style"); style.id = "bench-page-hidden";
          style.textContent = ${JSON.stringify(PAGE_HIDDEN_CSS)}; document.head.append(style); return true; })()`,
      );
      return;
    case "background":
      await xdotool(desktop, "windowmap", "--sync", mainId);
      await focusWindow(desktop, other.id);
      await pointInto(desktop, other);
      return;
    case "focused":
      await focusWindow(desktop, mainId);
      await pointInto(desktop, other);
      return;
    case "minimised":
      await xdotool(desktop, "windowminimize", "--sync", mainId);
      await pointInto(desktop, other);
      return;
    case "hidden": {
      await focusWindow(desktop, mainId);
      await openTab(session, mainId, "visual");
      await turnOn(session, mainId, "Floating Mini Keyboard");
      await turnOn(session, mainId, "Keep Floating Keyboard After Closing App");
      await openTab(session, mainId, "visualizer");
      const overlay = await appWindow(desktop, app, "mini-keyboard-overlay", LONG);
      await waitFor(() => isMapped(desktop, overlay), LONG);
      await clickUntil(session, mainId, `document.querySelector('button[aria-label="Close"]')`, "true");
      await waitFor(async () => !(await isMapped(desktop, mainId)), LONG);
      await focusWindow(desktop, other.id);
      await pointInto(desktop, other);
      return;
    }
    default:
      throw new Error(`unknown window state "${state}"; one of ${WINDOW_STATES.join(", ")}`);
  }
}

/**
 * Moves the pointer in circles over the screen for `seconds`, 60 moves a second asked for,
 * from one xdotool process a couple of seconds (so starting processes does not load the
 * machine meanwhile). A loaded machine moves it more slowly; it still stops on time.
 */
export async function movePointer(desktop, seconds, { cx = 800, cy = 500, radius = 300 } = {}) {
  const MOVES_PER_RUN = 120;
  const end = Date.now() + seconds * 1000;
  for (let i = 0; Date.now() < end; ) {
    const left = Math.min(MOVES_PER_RUN, Math.ceil(((end - Date.now()) / 1000) * 60));
    const args = [];
    for (const last = i + left; i < last; i++) {
      const angle = (2 * Math.PI * i) / 120;
      args.push("mousemove", Math.round(cx + radius * Math.cos(angle)), Math.round(cy + radius * Math.sin(angle)), "sleep", "0.016");
    }
    await desktop.run("xdotool", args.map(String), { timeoutMs: 60_000 });
  }
}
