// The program started without a sound server: keys typed in another application are not
// lost (the page plays them through the web view), the title bar and the SOUND card say
// what can be heard (on a machine without a sound card: nothing), and once a server
// appears the program moves back to its own output by itself and the note clears.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { startDesktop, xdotool } from "./harness.mjs";
import { recordMonitor } from "./program-support/monitor.mjs";
import { LONG, focusWindow, pageCondition, startProgramBesideOther, stopAll } from "./program-support/session.mjs";

const SCREEN = { width: 1600, height: 1000 };
const OTHER = { x: 1420, y: 40, width: 160, height: 200 };
const SOUND_WITHIN_MS = 10_000;
const noteText = `document.querySelector('[data-testid="stat-sound-note"]')?.textContent ?? ""`;
const titleStatus = `document.querySelector('[data-testid="title-status"]')?.textContent ?? ""`;

// Without a server, the web view's audio is heard only through a sound card of this machine.
function soundCardPresent() {
  try {
    return readFileSync("/proc/asound/pcm", "utf8").includes(": playback ");
  } catch {
    return false;
  }
}
const [NOTE, STATUS] = soundCardPresent()
  ? ["No sound server: playing through the web view", "WEB AUDIO"]
  : ["No sound server or sound device: nothing can be heard", "NO SOUND"];

let desktop, app, other, monitor;
before(async () => {
  desktop = await startDesktop({ audio: "later", ...SCREEN });
  ({ app, other } = await startProgramBesideOther(desktop, OTHER));
});
after(() => stopAll(other, app, monitor, desktop));

test("without a sound server the title bar and the SOUND card say so, and a server that appears is used", async () => {
  await pageCondition(app, "main", `(${noteText}) === ${JSON.stringify(NOTE)}`);
  await pageCondition(app, "main", `(${titleStatus}) === ${JSON.stringify(STATUS)}`);

  await desktop.startSoundServer();
  // The host tries its output again every few seconds and the page moves back to it.
  await pageCondition(app, "main", `(${noteText}) === ""`);
  await pageCondition(app, "main", `(${titleStatus}) === "ONLINE"`);
  await app.waitForLine(/Sounds loaded for profile: nadayoga/, LONG);

  monitor = await recordMonitor(desktop);
  await focusWindow(desktop, other.id);
  await monitor.waitForQuiet();
  const mark = monitor.position();
  await xdotool(desktop, "key", "a");
  const onset = await monitor.waitForSound(mark, { withinMs: SOUND_WITHIN_MS });
  assert.ok(onset >= 0, "a key typed in another application made no sound on the new server's sink");
});
