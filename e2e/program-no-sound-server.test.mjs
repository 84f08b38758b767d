// The program started without a sound server: keys typed in another application are not
// lost (the page plays them through the web view), the SOUND card says why, and once a
// server appears the program moves back to its own output by itself and the note clears.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { startDesktop, xdotool } from "./harness.mjs";
import { recordMonitor } from "./program-support/monitor.mjs";
import { LONG, focusWindow, pageCondition, startProgramBesideOther, stopAll } from "./program-support/session.mjs";

const SCREEN = { width: 1600, height: 1000 };
const OTHER = { x: 1420, y: 40, width: 160, height: 200 };
const SOUND_WITHIN_MS = 10_000;
const NOTE = "No sound server: playing through the web view";
const noteText = `document.querySelector('[data-testid="stat-sound-note"]')?.textContent ?? ""`;

let desktop, app, other, monitor;
before(async () => {
  desktop = await startDesktop({ audio: "later", ...SCREEN });
  ({ app, other } = await startProgramBesideOther(desktop, OTHER));
});
after(() => stopAll(other, app, monitor, desktop));

test("without a sound server the SOUND card says so, and a server that appears is used", async () => {
  await pageCondition(app, "main", `(${noteText}) === ${JSON.stringify(NOTE)}`);

  await desktop.startSoundServer();
  // The host tries its output again every few seconds and the page moves back to it.
  await pageCondition(app, "main", `(${noteText}) === ""`);
  await app.waitForLine(/Sounds loaded for profile: nadayoga/, LONG);

  monitor = await recordMonitor(desktop);
  await focusWindow(desktop, other.id);
  await monitor.waitForQuiet();
  const mark = monitor.position();
  await xdotool(desktop, "key", "a");
  const onset = await monitor.waitForSound(mark, { withinMs: SOUND_WITHIN_MS });
  assert.ok(onset >= 0, "a key typed in another application made no sound on the new server's sink");
});
