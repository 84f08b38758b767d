// The two windows as the window manager sees them: the frameless main window, the
// transparent click-through overlay, the window commands and the title bar drag region.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import {
  appWindow,
  isMapped,
  pixel,
  startApp,
  startDesktop,
  waitFor,
  windowGeometry,
  windowState,
  xdotool,
  xprop,
} from "./harness.mjs";

const SCREEN = { width: 1600, height: 1000 };
const LONG = 120_000;

// A title bar of our own on top of the page, marked the way the real one is: a drag region
// in a style sheet, with a button excluded from it.
const PROBE = `
addEventListener("DOMContentLoaded", () => {
  if (/overlay=/.test(location.search)) return;
  const style = document.createElement("style");
  style.textContent = ".probe-bar { -webkit-app-region: drag; } .probe-bar button { -webkit-app-region: no-drag; }";
  document.head.append(style);
  const bar = document.createElement("div");
  bar.className = "probe-bar";
  bar.style.cssText = "position:fixed;left:0;top:0;right:0;height:40px;z-index:2147483647;background:#808";
  const button = document.createElement("button");
  button.textContent = "probe";
  button.style.cssText = "position:absolute;left:8px;top:4px;width:80px;height:32px";
  bar.append(button);
  document.body.append(bar);
});
window.__probeEvents = [];
window.__SONITAP__.listen("window-state-change", (payload) => window.__probeEvents.push(payload));
addEventListener("mousedown", (event) => console.log("probe-click " + location.search + " " + event.clientX + "," + event.clientY + " x" + event.detail));
`;

let desktop, app, main, overlay;
before(async () => {
  desktop = await startDesktop({ compositor: true, ...SCREEN });
  app = await startApp(desktop, { script: PROBE });
  main = await appWindow(desktop, app, "main", LONG);
  overlay = await appWindow(desktop, app, "mini-keyboard-overlay", LONG);
  await app.waitForRendererReady(LONG);
});
after(async () => {
  await app?.stop();
  await desktop?.stop();
});

const invoke = (command, args = {}) =>
  app.evaluate("main", `window.__SONITAP__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})`, LONG);
const events = (label) => app.evaluate(label, "window.__probeEvents", LONG);
const hasState = async (id, atom) => (await windowState(desktop, id)).has(atom);

test("the main window is frameless, centred at 1200×800 with a 900×600 minimum; the overlay starts hidden", async () => {
  await waitFor(() => isMapped(desktop, main), LONG);
  const box = await windowGeometry(desktop, main);
  assert.deepEqual(box, {
    x: (SCREEN.width - 1200) / 2,
    y: (SCREEN.height - 800) / 2,
    width: 1200,
    height: 800,
  });
  const props = await xprop(desktop, main, "WM_NAME", "WM_NORMAL_HINTS", "_MOTIF_WM_HINTS");
  assert.match(props, /WM_NAME\(\w+\) = "Sonitap"/);
  assert.match(props, /minimum size: 900 by 600/);
  // Motif hints with the decorations flag set and no decorations: no native frame.
  assert.match(props, /_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x0, 0x0/);
  const state = await windowState(desktop, main);
  assert.ok(!state.has("_NET_WM_STATE_SKIP_TASKBAR") && !state.has("_NET_WM_STATE_ABOVE"));
  // The program's own icon, when the page build has one, is the window's icon.
  if (await app.evaluate("main", `fetch("/icon.png").then((r) => r.headers.get("content-type"))`) === "image/png") {
    assert.match(await xprop(desktop, main, "_NET_WM_ICON"), /_NET_WM_ICON\(CARDINAL\) =/);
  }

  assert.equal(await isMapped(desktop, overlay), false);
  assert.match(await xprop(desktop, overlay, "WM_NAME"), /WM_NAME\(\w+\) = (""|)\s*$/);

  // The user cannot make the window smaller than the minimum.
  await xdotool(desktop, "windowsize", main, 400, 300);
  await waitFor(async () => (await windowGeometry(desktop, main)).width === 900, LONG);
  assert.equal((await windowGeometry(desktop, main)).height, 600);
  await xdotool(desktop, "windowsize", main, 1200, 800);
  await waitFor(async () => (await windowGeometry(desktop, main)).width === 1200, LONG);
});

test("the overlay shown by its command is the keyboard's size beside the pointer, above everything, off the taskbar, transparent and click-through", async () => {
  // The panel's nominal 139 × 60 with 56 px around it for its shadow.
  const OVERLAY = { width: 251, height: 172 };
  // Pointer near the bottom-left corner, off the main window: the panel flips above it.
  await xdotool(desktop, "mousemove", "--sync", 20, SCREEN.height - 20);
  const corner = { x: 20 + 24 - 56, y: SCREEN.height - 20 - 24 - 60 - 56 };
  const bare = await pixel(desktop, corner.x + 3, corner.y + 3);
  assert.equal(await invoke("set_mini_keyboard_overlay_visible", { visible: true }), null);
  await waitFor(() => isMapped(desktop, overlay), LONG);
  await waitFor(async () => (await windowGeometry(desktop, overlay)).x === corner.x, LONG);
  assert.deepEqual(await windowGeometry(desktop, overlay), { ...corner, ...OVERLAY });
  const state = await windowState(desktop, overlay);
  for (const atom of ["_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"]) {
    assert.ok(state.has(atom), `${atom} in ${[...state]}`);
  }
  // It never takes the focus from the main window.
  assert.equal(Number(await xdotool(desktop, "getactivewindow")), main);

  // The bare desktop under the window's corner still shows through (an opaque overlay would
  // paint it black or in the page's colour).
  assert.notEqual(bare, "#000000");
  assert.equal(await pixel(desktop, corner.x + 3, corner.y + 3), bare);

  // It follows the pointer into the main window, and a click on it there lands in the main
  // window's page below it.
  const box = await windowGeometry(desktop, main);
  await xdotool(desktop, "mousemove", "--sync", box.x + 600, box.y + 400);
  const beside = { x: box.x + 600 + 24 - 56, y: box.y + 400 + 24 - 56, ...OVERLAY };
  await waitFor(async () => (await windowGeometry(desktop, overlay)).x === beside.x, LONG);
  assert.deepEqual(await windowGeometry(desktop, overlay), beside);
  await xdotool(desktop, "click", 1);
  await app.waitForLine(/probe-click  600,400 /, LONG);
  assert.ok(!app.lines.some((line) => /probe-click \?overlay/.test(line)));

  assert.equal(await invoke("set_mini_keyboard_overlay_visible", { visible: false }), null);
  await waitFor(async () => !(await isMapped(desktop, overlay)), LONG);
});

test("window commands maximise, restore and minimise the calling window and tell every page", async () => {
  assert.equal(await invoke("window_toggle_maximize"), null);
  await waitFor(() => hasState(main, "_NET_WM_STATE_MAXIMIZED_VERT"), LONG);
  await invoke("window_toggle_maximize");
  await waitFor(async () => !(await hasState(main, "_NET_WM_STATE_MAXIMIZED_VERT")), LONG);
  await invoke("window_minimize");
  await waitFor(() => hasState(main, "_NET_WM_STATE_HIDDEN"), LONG);

  const expected = [{ minimized: false }, { minimized: false }, { minimized: true }];
  for (const label of ["main", "mini-keyboard-overlay"]) {
    await waitFor(async () => (await events(label)).length >= 3, LONG);
    assert.deepEqual(await events(label), expected, label);
  }
  // Restoring by other means emits nothing.
  await xdotool(desktop, "windowactivate", main);
  await waitFor(async () => !(await hasState(main, "_NET_WM_STATE_HIDDEN")), LONG);
  assert.equal((await events("main")).length, 3);
});

test("dragging the title bar moves the window, its buttons do not, and a double click toggles maximise", async () => {
  await waitFor(() => isMapped(desktop, main), LONG);
  const start = await windowGeometry(desktop, main);

  // Hold the button and keep moving until the window follows: the page tells the shell
  // about the drag region asynchronously.
  await xdotool(desktop, "mousemove", "--sync", start.x + 400, start.y + 20);
  await xdotool(desktop, "mousedown", 1);
  let step = 0;
  await waitFor(async () => {
    step += 10;
    await xdotool(desktop, "mousemove", "--sync", start.x + 400 + step, start.y + 20 + step);
    return (await windowGeometry(desktop, main)).x !== start.x;
  }, LONG, 250);
  await xdotool(desktop, "mousemove", "--sync", start.x + 400 + step + 50, start.y + 20 + step + 30);
  await xdotool(desktop, "mouseup", 1);
  const moved = await waitFor(async () => {
    const box = await windowGeometry(desktop, main);
    return box.x === start.x + step + 50 && box.y === start.y + step + 30 && box;
  }, LONG);

  // Pressing the no-drag button and moving does not move the window.
  await xdotool(desktop, "mousemove", "--sync", moved.x + 40, moved.y + 20);
  await xdotool(desktop, "mousedown", 1);
  await app.waitForLine(/probe-click  40,20 /, LONG);
  await xdotool(desktop, "mousemove", "--sync", moved.x + 140, moved.y + 120);
  await xdotool(desktop, "mouseup", 1);
  assert.deepEqual(await windowGeometry(desktop, main), moved);

  // Every second click of a series counts as a double click.
  const doubleClicks = () => app.lines.filter((line) => /probe-click  300,20 x[2468]$/.test(line)).length;
  const doubleClickTitleBar = async () => {
    const before = doubleClicks();
    const box = await windowGeometry(desktop, main);
    await xdotool(desktop, "mousemove", "--sync", box.x + 300, box.y + 20);
    await xdotool(desktop, "click", "--repeat", 2, "--delay", 100, 1);
    await waitFor(() => doubleClicks() > before, LONG);
  };
  await doubleClickTitleBar();
  await waitFor(() => hasState(main, "_NET_WM_STATE_MAXIMIZED_VERT"), LONG);
  await doubleClickTitleBar();
  await waitFor(async () => !(await hasState(main, "_NET_WM_STATE_MAXIMIZED_VERT")), LONG);
});
