// Key sounds do not wait for the page: while the main page's thread is held busy through the
// test build's hook, keys typed in another application still sound at once (the host plays
// them itself), and once the page is free again its counter catches up, each press counted
// once.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { startDesktop, waitFor, xdotool } from "./harness.mjs";
import { recordMonitor } from "./program-support/monitor.mjs";
import { LONG, focusWindow, startProgramBesideOther, stopAll } from "./program-support/session.mjs";

const OTHER = { x: 1420, y: 40, width: 160, height: 200 };
const BLOCK_MS = 1_000;
// A press must be heard well inside the block: its sound cannot have come from the page.
const PRESS_WINDOW_MS = 400;

let desktop, app, other, monitor;
before(async () => {
  desktop = await startDesktop({ audio: true, width: 1600, height: 1000 });
  monitor = await recordMonitor(desktop);
  ({ app, other } = await startProgramBesideOther(desktop, OTHER, { soundsLoaded: true }));
});
after(() => stopAll(other, app, monitor, desktop));

const keystrokes = async () =>
  Number(
    (await app.evaluate("main", `document.querySelector('[data-testid="stat-keystrokes"] .stat-value')?.textContent`, LONG))
      .replace(/\D/g, ""),
  );

test("keys typed elsewhere sound while the page is blocked, and the page counts each once afterwards", async () => {
  await focusWindow(desktop, other.id);
  // The host says in its first events whether it sounded them itself: wait for one it did.
  const before = await keystrokes();
  await xdotool(desktop, "key", "a");
  await app.waitForLine(/Global IPC #\d+: type=keydown code=KeyA .*played=true/, LONG);
  await waitFor(async () => (await keystrokes()) > before, LONG);

  const counted = await keystrokes();
  await monitor.waitForQuiet();
  const mark = monitor.position();
  await app.evaluate(
    "main",
    `setTimeout(() => {
       console.log("busy-page test: blocked");
       window.__sonitapTest.blockPage(${BLOCK_MS});
       console.log("busy-page test: free");
     }, 0), true`,
    LONG,
  );
  await app.waitForLine(/busy-page test: blocked/, LONG);
  await xdotool(desktop, "key", "s");
  const onset = await monitor.waitForSound(mark, { withinMs: PRESS_WINDOW_MS });
  await xdotool(desktop, "key", "d");
  await xdotool(desktop, "key", "f");
  assert.ok(onset >= 0, `no sound within ${PRESS_WINDOW_MS} ms of the press while the page was blocked`);

  await app.waitForLine(/busy-page test: free/, LONG);
  const freed = monitor.position();
  assert.ok(onset < freed, "the press was heard only after the page was free again");

  await waitFor(async () => (await keystrokes()) >= counted + 3, LONG);
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await keystrokes(), counted + 3, "each press counted once");
});
