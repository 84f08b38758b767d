// The floating keyboard outliving the main window: with "Keep Floating Keyboard After
// Closing App" on and the overlay shown, closing the main window leaves only the overlay
// running; starting the program again brings the main window back. With the option off,
// closing ends the program.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { findWindows, isMapped, startApp, startDesktop, waitFor, windowGeometry, xdotool } from "./harness.mjs";

const SCREEN = { width: 1600, height: 1000 };
const LONG = 120_000;

let desktop;
before(async () => {
  desktop = await startDesktop({ compositor: false, audio: false, ...SCREEN });
});
after(async () => {
  await desktop?.stop();
});

async function mainWindow(app) {
  const [id] = await waitFor(() => findWindows(desktop, { name: "^Sonitap$", pid: app.pid }), LONG);
  return id;
}

/** The overlay: the program's full-screen window, once it is on screen. */
async function shownOverlay(app) {
  return waitFor(async () => {
    for (const id of await findWindows(desktop, { pid: app.pid, visibleOnly: true })) {
      const box = await windowGeometry(desktop, id);
      if (box.width === SCREEN.width && box.height === SCREEN.height) return id;
    }
    return 0;
  }, LONG);
}

async function clickInWindow(id, x, y) {
  const box = await windowGeometry(desktop, id);
  await xdotool(desktop, "mousemove", "--sync", box.x + x, box.y + y);
  await xdotool(desktop, "click", "1");
}

/** Presses keys one at a time into whatever has the focus. */
async function press(...keys) {
  for (const key of keys) await xdotool(desktop, "key", "--delay", "60", key);
}

// Tab bar: 40 px title bar, 16 px padding, 40 px buttons 8 px apart; VISUAL is the second.
const VISUAL_TAB = { x: 32, y: 40 + 16 + 48 + 20 };
// From the VISUAL tab, keyboard focus runs through PROFILES, SETTINGS, the seven theme
// cards, Key Shape, Glow Style, Glow Intensity, Key Size and Show Labels to the mini
// keyboard switch; the keep-open switch follows it once shown.
const TABS_TO_MINI_SWITCH = 15;

async function turnOnFloatingKeyboard(app, main, { keepOnClose }) {
  await waitFor(async () => isMapped(desktop, main), LONG);
  // The page is ready once the routing has logged the host's hook state.
  await app.waitForLine(/useBrimtone/, LONG);
  await clickInWindow(main, VISUAL_TAB.x, VISUAL_TAB.y);
  await press(...Array(TABS_TO_MINI_SWITCH).fill("Tab"), "space");
  const overlay = await shownOverlay(app);
  if (keepOnClose) await press("Tab", "space");
  return overlay;
}

test("closing with the floating keyboard kept leaves only the overlay; a second start brings the window back", async (t) => {
  const app = await startApp(desktop);
  t.after(() => app.stop());
  const main = await mainWindow(app);
  const overlay = await turnOnFloatingKeyboard(app, main, { keepOnClose: true });

  // A close request from the window manager, as the system's own close would send.
  await waitFor(async () => {
    await desktop.run("wmctrl", ["-i", "-c", String(main)]);
    return !(await isMapped(desktop, main));
  }, LONG, 1_000);
  assert.equal(app.exited, null, "the program keeps running");
  assert.ok(await isMapped(desktop, overlay), "the overlay stays on screen");

  // Starting the program again hands over to the running one, which shows its window.
  const second = await startApp(desktop, { home: app.home });
  assert.equal(await second.waitForExit(LONG), 0);
  await waitFor(() => isMapped(desktop, main), LONG);
  assert.equal(app.exited, null);
  assert.ok(await isMapped(desktop, overlay));

  // The page's own close button takes the same way out: hidden again, still running.
  const { width } = await windowGeometry(desktop, main);
  await clickInWindow(main, width - 16 - 14, 20);
  await waitFor(async () => !(await isMapped(desktop, main)), LONG);
  assert.equal(app.exited, null);
  assert.ok(await isMapped(desktop, overlay));
});

test("closing without the keep option ends the program and takes the overlay with it", async (t) => {
  const app = await startApp(desktop);
  t.after(() => app.stop());
  const main = await mainWindow(app);
  await turnOnFloatingKeyboard(app, main, { keepOnClose: false });

  await desktop.run("wmctrl", ["-i", "-c", String(main)]);
  assert.equal(await app.waitForExit(LONG), 0);
});
