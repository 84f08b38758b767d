// On a Wayland session whose input devices cannot be read, the program keeps the X RECORD
// listener (it still hears the programs running through XWayland) and says so: the hook
// state and the SETTINGS panel name the listener and what is missing. Here the session is
// declared Wayland to a private X server; the input devices are this machine's own.

import { test } from "node:test";
import assert from "node:assert/strict";
import { closeSync, constants, existsSync, openSync, readdirSync } from "node:fs";
import { startDesktop, startApp, waitFor, xdotool } from "./harness.mjs";
import { startOtherApp } from "./program-support/session.mjs";

const TAG = "[wayland-e2e]";
const LONG = 120_000;

const PAGE_SCRIPT = `(() => {
  if (new URLSearchParams(location.search).has("overlay")) return;
  const api = window.__SONITAP__;
  if (!api) return;
  const log = (kind, value) => console.log(${JSON.stringify(TAG)} + " " + kind + " " + JSON.stringify(value));
  api.listen("global-key", (p) => log("global-key", p)).then(() => log("listening", true));
  api.invoke("get_hook_state").then((state) => log("hook", state));
})();`;

function records(app, kind) {
  const out = [];
  for (const line of app.lines) {
    const at = line.indexOf(`${TAG} ${kind} `);
    if (at >= 0) out.push(JSON.parse(line.slice(at + TAG.length + kind.length + 2)));
  }
  return out;
}

// What this machine's devices allow this user: "readable", "denied" or "none".
function deviceAccess() {
  const nodes = existsSync("/dev/input") ? readdirSync("/dev/input").filter((n) => n.startsWith("event")) : [];
  if (nodes.length === 0) return "none";
  for (const node of nodes) {
    try {
      closeSync(openSync(`/dev/input/${node}`, constants.O_RDONLY | constants.O_NONBLOCK));
      return "readable";
    } catch {}
  }
  return "denied";
}

test("a Wayland session without readable input devices keeps X RECORD and says why", { timeout: 300_000 }, async (t) => {
  const access = deviceAccess();
  if (access === "readable") {
    t.skip("this machine's input devices are readable, so the devices listener would hear its real keyboard");
    return;
  }
  const cleanups = [];
  t.after(async () => {
    for (const cleanup of cleanups.reverse()) await cleanup();
  });
  const desktop = await startDesktop({ width: 1400, height: 900 });
  cleanups.push(() => desktop.stop());
  const app = await startApp(desktop, { script: PAGE_SCRIPT, env: { XDG_SESSION_TYPE: "wayland" } });
  cleanups.push(() => app.stop());

  await app.waitForLine(/\[wayland-e2e\] listening/, LONG);
  const [hook] = await waitFor(() => records(app, "hook"), LONG);
  assert.deepEqual(
    { listener: hook.listener, waylandSession: hook.waylandSession, inputDevicesDenied: hook.inputDevicesDenied },
    { listener: "X11", waylandSession: true, inputDevicesDenied: access === "denied" },
  );

  // A key typed into an X program is still heard.
  const other = await startOtherApp(desktop, { x: 900, y: 300, width: 400, height: 300 });
  cleanups.push(() => other.stop());
  await xdotool(desktop, "key", "a");
  await waitFor(() => records(app, "global-key").some((p) => p.type === "keydown" && p.code === "KeyA"), LONG);

  // The SETTINGS panel names the listener and what it misses.
  const row = await waitFor(
    () =>
      app.evaluate(
        "main",
        `(() => {
          document.querySelector('[data-tab="settings"]')?.click();
          return document.querySelector(".capture-listener")?.textContent ?? "";
        })()`,
        LONG,
      ),
    LONG,
  );
  assert.match(row, /^ListenerWayland session: only programs running through XWayland are heard/);
  assert.match(row, /X11/);
  if (access === "denied") {
    assert.ok(row.includes("add your user to the input group: sudo usermod -aG input $USER, then log out and in"), row);
  } else {
    assert.ok(row.includes("no input devices could be read"), row);
  }
});
