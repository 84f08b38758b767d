// Input made in another application, with the focus away from Sonitap, reaches the page as
// "global-key" / "global-mouse" events, and "get_hook_state" shows the capture working.
// A script injected into the main page (test build) logs every such event and polls the
// hook state, so the test reads exactly what the page receives.

import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { startDesktop, startApp, waitFor, findWindows, xdotool, windowGeometry } from "./harness.mjs";

const TAG = "[capture-e2e]";

const PAGE_SCRIPT = `(() => {
  if (new URLSearchParams(location.search).has("overlay")) return;
  const api = window.__SONITAP__;
  if (!api) return;
  const log = (kind, value) => console.log(${JSON.stringify(TAG)} + " " + kind + " " + JSON.stringify(value));
  Promise.all([
    api.listen("global-key", (p) => log("global-key", p)),
    api.listen("global-mouse", (p) => log("global-mouse", p)),
  ]).then(() => log("listening", true));
  const poll = async () => {
    try { log("hook", await api.invoke("get_hook_state")); } catch (e) { log("hook-error", String(e)); }
    setTimeout(poll, 250);
  };
  poll();
})();`;

// The page's records so far, in order: { kind, value }.
function records(app) {
  const out = [];
  for (const line of app.lines) {
    const at = line.indexOf(`${TAG} `);
    if (at < 0) continue;
    const rest = line.slice(at + TAG.length + 1);
    const space = rest.indexOf(" ");
    out.push({ kind: rest.slice(0, space), value: JSON.parse(rest.slice(space + 1)) });
  }
  return out;
}

const hookStates = (app) => records(app).filter((r) => r.kind === "hook").map((r) => r.value);

test("keys and mouse input made in another application reach the page", { timeout: 300_000 }, async (t) => {
  // Ended in reverse order of start: the other application, Sonitap, then the desktop.
  const cleanups = [];
  t.after(async () => {
    for (const cleanup of cleanups.reverse()) await cleanup();
  });
  const desktop = await startDesktop({ width: 1600, height: 1000 });
  cleanups.push(() => desktop.stop());
  const app = await startApp(desktop, { env: { SONITAP_TEST_SCRIPT: PAGE_SCRIPT } });
  cleanups.push(() => app.stop());

  await app.waitForLine(/\[capture-e2e\] listening/, 120_000);
  await waitFor(() => hookStates(app).length > 0, 60_000);
  // Right after start-up, before any input: the gate is open, nothing has arrived yet.
  const first = hookStates(app)[0];
  assert.deepEqual(Object.keys(first), [
    "hookRunning", "nativeReady", "eventsReceivedFromHook", "eventsSentToRenderer",
    "listener", "waylandSession", "inputDevicesDenied",
  ]);
  assert.deepEqual(first, {
    hookRunning: true, nativeReady: false, eventsReceivedFromHook: 0, eventsSentToRenderer: 0,
    listener: "X11", waylandSession: false, inputDevicesDenied: false,
  });

  // Another application takes the focus away from Sonitap's windows.
  const other = spawn("xev", ["-geometry", "500x400+900+300"], { env: desktop.env, stdio: "ignore" });
  cleanups.push(async () => {
    if (other.exitCode !== null || other.signalCode !== null) return;
    const exited = new Promise((resolve) => other.once("exit", resolve));
    process.kill(other.pid, "SIGTERM");
    await exited;
  });
  const [otherWindow] = await waitFor(() => findWindows(desktop, { name: "^Event Tester$" }), 30_000);
  await xdotool(desktop, "windowactivate", "--sync", otherWindow);
  await waitFor(async () => Number(await xdotool(desktop, "getactivewindow")) === otherWindow, 30_000);
  const ours = await findWindows(desktop, { pid: app.pid });
  assert.ok(ours.length > 0, "the app's windows were not found");
  assert.ok(!ours.includes(Number(await xdotool(desktop, "getwindowfocus"))), "Sonitap still has the focus");

  // Point into the other window, so that clicks land there.
  const box = await windowGeometry(desktop, otherWindow);
  const cx = box.x + Math.floor(box.width / 2);
  const cy = box.y + Math.floor(box.height / 2);
  await xdotool(desktop, "mousemove", "--sync", cx, cy);
  const before = hookStates(app).at(-1);
  const mark = records(app).length;

  await xdotool(desktop, "key", "a");
  for (const button of [1, 3, 4, 5, 8]) await xdotool(desktop, "click", button);
  const end = { x: cx + 37, y: cy - 21 };
  await xdotool(desktop, "mousemove", "--sync", end.x, end.y);

  // The last click's release is the last event the page is sent: the pointer's moves are
  // the host's alone (it moves the floating keyboard), no page draws them.
  const seen = () => records(app).slice(mark);
  const lastRelease = { type: "mouseup", button: 0 };
  await waitFor(
    () => seen().some((r) => r.kind === "global-mouse" && JSON.stringify(r.value) === JSON.stringify(lastRelease)),
    60_000,
  ).catch((error) => {
    throw new Error(`${error.message}\nthe page saw:\n${seen().map((r) => `${r.kind} ${JSON.stringify(r.value)}`).join("\n")}`);
  });

  const inputs = seen().filter((r) => r.kind === "global-key" || r.kind === "global-mouse");
  assert.deepEqual(
    inputs.map((r) => [r.kind, r.value]),
    [
      ["global-key", { type: "keydown", code: "KeyA", keycode: -1, rawcode: -1 }],
      ["global-key", { type: "keyup", code: "KeyA", keycode: -1, rawcode: -1 }],
      ["global-mouse", { type: "mousedown", button: 1 }],
      ["global-mouse", { type: "mouseup", button: 1 }],
      ["global-mouse", { type: "mousedown", button: 2 }],
      ["global-mouse", { type: "mouseup", button: 2 }],
      ["global-mouse", { type: "wheel", amount: 1, rotation: 1, direction: 1 }],
      ["global-mouse", { type: "wheel", amount: 1, rotation: -1, direction: -1 }],
      ["global-mouse", { type: "mousedown", button: 0 }],
      ["global-mouse", { type: "mouseup", button: 0 }],
    ],
  );
  // Key order of every payload, as the host wrote it.
  for (const r of inputs) {
    const keys = Object.keys(r.value);
    const expected = {
      keydown: ["type", "code", "keycode", "rawcode"],
      keyup: ["type", "code", "keycode", "rawcode"],
      mousedown: ["type", "button"],
      mouseup: ["type", "button"],
      wheel: ["type", "amount", "rotation", "direction"],
    }[r.value.type];
    assert.deepEqual(keys, expected, JSON.stringify(r.value));
  }

  // The focus never came to Sonitap.
  assert.equal(Number(await xdotool(desktop, "getactivewindow")), otherWindow);

  // The counters grew by at least the events above and the last move, which the host
  // handles without sending it to a page.
  const minimum = inputs.length + 1;
  const after = await waitFor(() => {
    const latest = hookStates(app).at(-1);
    return latest.eventsSentToRenderer >= before.eventsSentToRenderer + minimum ? latest : null;
  }, 30_000);
  assert.equal(after.hookRunning, true);
  assert.equal(after.nativeReady, true);
  assert.ok(after.eventsReceivedFromHook >= before.eventsReceivedFromHook + minimum);
});
