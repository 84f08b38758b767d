// The output device chosen under SETTINGS, against two null sinks of a private sound server
// (PulseAudio, then PipeWire): a key sounds on the chosen sink and not on the default one;
// when the chosen sink goes away the default plays and the row says so; when it comes back
// it is used again.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { startDesktop, waitFor, xdotool } from "./harness.mjs";
import { recordMonitor } from "./program-support/monitor.mjs";
import { RATE, findOnset } from "./program-support/sound.mjs";
import { LONG, focusWindow, openTab, pageCondition, startProgramBesideOther, stopAll } from "./program-support/session.mjs";

const SCREEN = { width: 1600, height: 1000 };
const OTHER = { x: 1420, y: 40, width: 160, height: 200 };
const SOUND_WITHIN_MS = 10_000;
// How long the sink that must stay silent is listened to after the other one sounded.
const SILENT_MS = 1_500;
const SINK_B = "sonitap_b";
const DESCRIPTION_B = "Desk Headset";
const GONE_NOTE = `Output device \u201C${DESCRIPTION_B}\u201D is gone: playing on the system default`;

let desktop, app, main, other, monitorA, monitorB, moduleB;

/** Adds the second null sink; its module index is what unloads it. */
async function loadSinkB() {
  const { code, stdout, stderr } = await desktop.run("pactl", [
    "load-module",
    "module-null-sink",
    `sink_name=${SINK_B}`,
    `sink_properties='device.description="${DESCRIPTION_B}"'`,
  ]);
  assert.equal(code, 0, stderr);
  moduleB = stdout.trim();
}

/** The name of the sink the program's own stream ("Sonitap") plays on, as the server says. */
async function streamSink() {
  const sinks = new Map(
    (await desktop.run("pactl", ["list", "short", "sinks"])).stdout
      .trim()
      .split("\n")
      .map((line) => line.split("\t").slice(0, 2)),
  );
  const inputs = (await desktop.run("pactl", ["list", "sink-inputs"])).stdout.split(/^Sink Input #/m);
  const ours = inputs.find((block) => /^\s*media\.name = "Sonitap"$/m.test(block));
  const index = ours?.match(/^\s*Sink: (\d+)$/m)?.[1];
  return index === undefined ? undefined : sinks.get(index);
}

/**
 * Presses a key in the other application; for each of `monitors` (by label), whether it
 * heard it: once the first sounds, the others are listened to SILENT_MS longer.
 */
async function pressHeardOn(monitors) {
  const entries = Object.entries(monitors);
  await Promise.all(entries.map(([, m]) => m.waitForQuiet()));
  const marks = entries.map(([, m]) => m.position());
  await focusWindow(desktop, other.id);
  await xdotool(desktop, "key", "a");
  // Frames from each mark to its first sound (-1: none yet).
  const onsets = () => entries.map(([, m], i) => findOnset(m.level(marks[i]), 0));
  const first = await waitFor(() => {
    const heard = onsets().filter((onset) => onset >= 0);
    return heard.length ? { frames: Math.min(...heard) } : null;
  }, SOUND_WITHIN_MS, 50).catch(() => null);
  if (!first) return Object.fromEntries(entries.map(([label]) => [label, false]));
  const window = first.frames + (SILENT_MS * RATE) / 1000;
  await Promise.all(entries.map(([, m], i) => m.waitForAudio(marks[i], (window / RATE) * 1000)));
  const final = onsets();
  return Object.fromEntries(entries.map(([label], i) => [label, final[i] >= 0 && final[i] <= window]));
}

/** Chooses a device in the row as a user does: the list's value changes. */
function choose(name) {
  return app.evaluate(
    "main",
    `(() => {
      const select = [...document.querySelectorAll("select")].find((s) =>
        document.getElementById(s.getAttribute("aria-labelledby"))?.textContent === "Output Device");
      if (!select || select.disabled || ![...select.options].some((o) => o.value === ${JSON.stringify(name)})) return false;
      select.value = ${JSON.stringify(name)};
      select.dispatchEvent(new Event("change", { bubbles: true }));
      return true;
    })()`,
    LONG,
  );
}

const noteShown = () =>
  `[...document.querySelectorAll('.ctl-problem')].some((el) => el.textContent === ${JSON.stringify(GONE_NOTE)})`;

// The same on PulseAudio and on PipeWire's PulseAudio service.
for (const soundServer of ["pulseaudio", "pipewire"]) {
  describe(`on ${soundServer}`, () => {
    before(async () => {
      desktop = await startDesktop({ audio: true, soundServer, ...SCREEN });
      await loadSinkB();
      monitorA = await recordMonitor(desktop);
      monitorB = await recordMonitor({ ...desktop, monitor: `${SINK_B}.monitor` });
      ({ app, main, other } = await startProgramBesideOther(desktop, OTHER, { soundsLoaded: true }));
      await openTab(desktop, app, main, "settings");
    });
    after(() => stopAll(other, app, monitorB, monitorA, desktop));

    test("the chosen sink hears a key and the default one does not", async () => {
      // Until a choice is made, the system default plays.
      assert.deepEqual(await pressHeardOn({ a: monitorA, b: monitorB }), { a: true, b: false });
      await waitFor(() => choose(SINK_B), LONG, 250);
      await waitFor(async () => (await streamSink()) === SINK_B, LONG);
      assert.deepEqual(await pressHeardOn({ a: monitorA, b: monitorB }), { a: false, b: true });
    });

    test("choosing again and again while keys sound ends on the last choice", async () => {
      await focusWindow(desktop, other.id);
      for (const name of ["", SINK_B, "", SINK_B, "", SINK_B]) {
        await xdotool(desktop, "key", "a");
        assert.ok(await choose(name), `could not choose ${JSON.stringify(name)}`);
      }
      await waitFor(async () => (await streamSink()) === SINK_B, LONG);
      assert.equal(app.exited, null);
      assert.deepEqual(await pressHeardOn({ a: monitorA, b: monitorB }), { a: false, b: true });
    });

    test("when the chosen sink goes away the default plays and the row says so", async () => {
      const { code, stderr } = await desktop.run("pactl", ["unload-module", moduleB]);
      assert.equal(code, 0, stderr);
      await pageCondition(app, "main", noteShown());
      await waitFor(async () => (await streamSink()) === desktop.sink, LONG);
      // The second sink's recorder ended with its sink.
      await monitorB.stop();
      assert.deepEqual(await pressHeardOn({ a: monitorA }), { a: true });
    });

    test("the chosen sink is used again when it comes back", async () => {
      await loadSinkB();
      monitorB = await recordMonitor({ ...desktop, monitor: `${SINK_B}.monitor` });
      await waitFor(async () => (await streamSink()) === SINK_B, LONG);
      await pageCondition(app, "main", `!(${noteShown()})`);
      assert.deepEqual(await pressHeardOn({ a: monitorA, b: monitorB }), { a: false, b: true });
    });
  });
}
