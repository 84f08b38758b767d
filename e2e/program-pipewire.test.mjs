// The whole program on a PipeWire desktop (PipeWire, its session manager and its
// PulseAudio service): keys typed in another application sound on the sink, played by the
// host, and the output rests in silence and comes back for the next key.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { startDesktop } from "./harness.mjs";
import { recordMonitor } from "./program-support/monitor.mjs";
import { LONG, focusWindow, startProgramBesideOther, stopAll } from "./program-support/session.mjs";

const SCREEN = { width: 1600, height: 1000 };
const OTHER = { x: 1420, y: 40, width: 160, height: 200 };
// Generous: the machine running the tests may be busy; the latency itself is benchmarked.
const SOUND_WITHIN_MS = 10_000;
// Longer than the output takes to rest and then to cork its stream.
const SILENCE_MS = 3_000;

let desktop, app, other, monitor;
before(async () => {
  desktop = await startDesktop({ audio: true, soundServer: "pipewire", ...SCREEN });
  monitor = await recordMonitor(desktop);
  ({ app, other } = await startProgramBesideOther(desktop, OTHER, { soundsLoaded: true }));
});
after(() => stopAll(other, app, monitor, desktop));

/** The native output's own account ("time" request): state, underruns, rests. */
const outputState = () =>
  app.evaluate(
    "main",
    `window.webkit.messageHandlers.sonitapAudio.postMessage("time").then((r) => (typeof r === "string" ? JSON.parse(r) : r))`,
    LONG,
  );

test("keys typed elsewhere sound through PipeWire, played by the host, also after the output rested", async () => {
  await focusWindow(desktop, other.id);
  const played = () => app.evaluate("main", "window.__sonitapPlayedByHost ?? 0", LONG);
  await app.evaluate(
    "main",
    `(window.__SONITAP__.listen("global-key", (p) => {
       if (p?.type === "keydown" && p.played) window.__sonitapPlayedByHost = (window.__sonitapPlayedByHost ?? 0) + 1;
     }), true)`,
    LONG,
  );
  for (const [i, name] of ["a", "s", "d"].entries()) {
    await monitor.waitForQuiet();
    await new Promise((resolve) => setTimeout(resolve, SILENCE_MS));
    const mark = monitor.position();
    await desktop.run("xdotool", ["key", name]);
    const onset = await monitor.waitForSound(mark, { withinMs: SOUND_WITHIN_MS });
    assert.ok(onset >= 0, `${name}: no sound within ${SOUND_WITHIN_MS} ms after ${SILENCE_MS} ms of silence`);
    assert.equal(await played(), i + 1, "the host played the key itself");
  }
  const state = await outputState();
  assert.equal(state.state, "running");
  assert.ok(state.rests >= 3, `the output rested between the keys: ${JSON.stringify(state)}`);
});
