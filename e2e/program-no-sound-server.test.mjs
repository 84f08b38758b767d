// The program started without a sound server: keys typed in another application are not
// lost (the page plays them through the web view), the title bar and the SOUND card say
// what can be heard (on a machine without a sound card: nothing), and once a server
// appears the program moves back to its own output by itself and the note clears.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { appWindow, startApp, startDesktop, waitFor, xdotool } from "./harness.mjs";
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

// What a user sees in a terminal: one line in the program's own words, however often the
// output tries again, and nothing from the sound libraries of the web view. (The test build
// adds the page console, "… CONSOLE …"; a session bus keeps the libraries' D-Bus warnings,
// which every desktop session avoids, out of the picture.)
test("without a sound server the program says so once on stderr, and the sound libraries stay quiet", async (t) => {
  const quiet = await startDesktop({ audio: false });
  t.after(() => quiet.stop());
  const bus = join(quiet.temp, "session-bus");
  const daemon = spawn("dbus-daemon", ["--session", "--nofork", "--nopidfile", `--address=unix:path=${bus}`], { stdio: "ignore" });
  const daemonExited = new Promise((resolve) => daemon.once("exit", resolve));
  t.after(async () => {
    daemon.kill("SIGTERM");
    await daemonExited;
  });
  await waitFor(() => existsSync(bus), LONG);
  const quietApp = await startApp(quiet, { env: { DBUS_SESSION_BUS_ADDRESS: `unix:path=${bus}` } });
  t.after(() => quietApp.stop());
  await appWindow(quiet, quietApp, "main", LONG);
  await quietApp.waitForRendererReady(LONG);
  // The page has moved to the web view's audio, and the host has tried its output again.
  await pageCondition(quietApp, "main", `(${noteText}) === ${JSON.stringify(NOTE)}`);
  await new Promise((resolve) => setTimeout(resolve, 7_000));
  const ownLines = quietApp.lines.filter((line) => line.trim() !== "" && !/^\S+:\d+:\d+: CONSOLE [A-Z]+ /.test(line));
  assert.deepEqual(ownLines, ["sonitap: no sound server found (PulseAudio or PipeWire); Sonitap uses one as soon as it starts"]);
});
