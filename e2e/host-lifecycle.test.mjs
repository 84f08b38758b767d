// Starting and ending: one instance per user, a second start brings the running one's main
// window back and ends with 0 (without even needing a display), a start during a close is not
// lost, a close request keeps the
// program alive only for a visible overlay, settings survive a restart, and start-up
// failure is reported.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { appWindow, isMapped, startApp, startDesktop, testBinary, waitFor, windowState, xdotool } from "./harness.mjs";

const LONG = 120_000;

let desktop;
before(async () => {
  desktop = await startDesktop({ width: 1600, height: 1000 });
});
after(async () => {
  await desktop?.stop();
});

const invoke = (app, command, args = {}) =>
  app.evaluate("main", `window.__SONITAP__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})`, LONG);
const active = async () => Number(await xdotool(desktop, "getactivewindow").catch(() => 0));

test("a second start ends with 0 and brings back a minimised, then a closed-to-overlay main window", async (t) => {
  const app = await startApp(desktop);
  t.after(() => app.stop());
  const main = await appWindow(desktop, app, "main", LONG);
  const overlay = await appWindow(desktop, app, "mini-keyboard-overlay", LONG);
  await app.waitForRendererReady();

  const secondStart = async (env = {}) => {
    const second = await startApp(desktop, { home: app.home, env });
    assert.equal(await second.waitForExit(LONG), 0);
    await second.stop();
  };

  await xdotool(desktop, "windowminimize", main);
  await waitFor(async () => (await windowState(desktop, main)).has("_NET_WM_STATE_HIDDEN"), LONG);
  // The hand-over needs no display: it happens before any window exists.
  await secondStart({ DISPLAY: "" });
  await waitFor(async () => !(await windowState(desktop, main)).has("_NET_WM_STATE_HIDDEN"), LONG);
  await waitFor(async () => (await active()) === main, LONG);

  // Keep the floating keyboard on close with the overlay shown: a close request from the
  // system only hides the main window.
  await invoke(app, "set_keep_mini_keyboard_on_close", { enabled: true });
  await invoke(app, "set_mini_keyboard_overlay_visible", { visible: true });
  await waitFor(() => isMapped(desktop, overlay), LONG);
  await desktop.run("wmctrl", ["-i", "-c", String(main)]);
  await waitFor(async () => !(await isMapped(desktop, main)), LONG);
  assert.equal(app.exited, null);
  assert.ok(await isMapped(desktop, overlay));

  await secondStart();
  await waitFor(() => isMapped(desktop, main), LONG);
  await waitFor(async () => (await active()) === main, LONG);
  assert.ok(await isMapped(desktop, overlay), "the overlay stays as it was");
  assert.equal(app.exited, null);

  // Without keeping, the page's close button ends the program with 0.
  invoke(app, "window_close", { keepMiniKeyboardOpen: false }).catch(() => {});
  assert.equal(await app.waitForExit(LONG), 0);
});

test("a close request with the overlay hidden ends the program even when keeping it; settings persist", async (t) => {
  const first = await startApp(desktop);
  t.after(() => first.stop());
  const main = await appWindow(desktop, first, "main", LONG);
  await first.waitForRendererReady();
  await first.evaluate("main", `localStorage.setItem("sonitap-e2e-probe", "kept")`);
  await invoke(first, "set_keep_mini_keyboard_on_close", { enabled: true });
  await desktop.run("wmctrl", ["-i", "-c", String(main)]);
  assert.equal(await first.waitForExit(LONG), 0);

  const again = await startApp(desktop, { home: first.home });
  t.after(() => again.stop());
  assert.equal(await again.evaluate("main", `localStorage.getItem("sonitap-e2e-probe")`, LONG), "kept");
  // The overlay page shares the origin and with it the storage.
  assert.equal(await again.evaluate("mini-keyboard-overlay", `localStorage.getItem("sonitap-e2e-probe")`, LONG), "kept");
});

test("a start while the running instance is closing is not lost: the new start keeps running", async (t) => {
  // The test build holds the closing program between its exit request and its teardown.
  const closing = await startApp(desktop, { env: { SONITAP_TEST_TEARDOWN_HOLD_MS: "8000" } });
  t.after(() => closing.stop());
  await appWindow(desktop, closing, "main", LONG);
  await closing.waitForRendererReady();
  invoke(closing, "window_close", { keepMiniKeyboardOpen: false }).catch(() => {});
  await closing.waitForLine(/^teardown held for \d+ ms$/, LONG);

  const next = await startApp(desktop, { home: closing.home });
  t.after(() => next.stop());
  assert.equal(await closing.waitForExit(LONG), 0);
  const main = await appWindow(desktop, next, "main", LONG);
  await next.waitForRendererReady();
  assert.equal(next.exited, null);
  assert.ok(await isMapped(desktop, main));
});

test("start-up failure is reported on stderr with a failure status", async () => {
  const child = spawn(testBinary(), [], {
    env: { ...process.env, DISPLAY: ":65000", WAYLAND_DISPLAY: "", SONITAP_TEST_INSTANCE_KEY: `no-display-${process.pid}` },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const code = await new Promise((resolve) => child.on("exit", resolve));
  assert.notEqual(code, 0);
  assert.match(stderr, /^error while running Sonitap: \S/m);
});
