// The Windows core under Wine, the whole path: key presses sent with SendInput reach the
// low-level keyboard hook of sonitap-core.exe, which plays the default profile's key
// sounds through WASAPI, Wine's audio and a private PulseAudio null sink, where they are
// recorded and told apart by their spectra as the Linux desktop tests do.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { startDesktop } from "../harness.mjs";
import { recordMonitor } from "../program-support/monitor.mjs";
import { COMPARED_FRAMES, distanceToSample, findOnset, readWav } from "../program-support/sound.mjs";
import { startWine } from "./wine.mjs";

const BUILD = process.env.SONITAP_WINDOWS_BUILD_DIR ?? join(import.meta.dirname, "..", "..", "build-windows");
const CORE = join(BUILD, "src", "windows", "sonitap-core.exe");
const SEND_KEYS = join(BUILD, "tests", "windows", "send-keys.exe");
const PROFILE = join(import.meta.dirname, "..", "..", "ui", "sounds", "nadayoga");
// Generous: Wine starts each program anew and the machine may be busy.
const SOUND_WITHIN_MS = 10_000;

let desktop, monitor, wine, core;
before(async () => {
  desktop = await startDesktop({ audio: true });
  monitor = await recordMonitor(desktop);
  wine = await startWine(desktop);
  core = wine.start(CORE);
  await core.waitForLine(/^sonitap-core: playing key sounds/, 120_000);
});
after(async () => {
  await wine?.stop();
  monitor?.stop();
  await desktop?.stop();
});

/** Presses the key (virtual-key code, hexadecimal) and returns what the sink played. */
async function soundOfKey(vk) {
  await monitor.waitForQuiet();
  const mark = monitor.position();
  const sent = await wine.run(SEND_KEYS, [vk]);
  assert.equal(sent.code, 0, `send-keys failed: ${sent.stderr}`);
  const onset = await monitor.waitForSound(mark, { withinMs: SOUND_WITHIN_MS });
  assert.ok(onset >= 0, `no sound for key ${vk} within ${SOUND_WITHIN_MS} ms`);
  await monitor.waitForAudio(onset, (COMPARED_FRAMES / monitor.rate) * 1000);
  return monitor.wave(onset, onset + COMPARED_FRAMES);
}

test("keys sent with SendInput sound with the default profile's samples of their category", async () => {
  const samples = Object.fromEntries(["alpha", "enter", "space"].map((c) => [c, readWav(join(PROFILE, `${c}.wav`))]));
  for (const [vk, category] of [["41", "alpha"], ["0D", "enter"], ["20", "space"], ["4B", "alpha"]]) {
    const heard = await soundOfKey(vk);
    const distances = Object.entries(samples)
      .map(([c, s]) => [c, distanceToSample(heard, s)])
      .sort((a, b) => a[1] - b[1]);
    assert.equal(distances[0][0], category, `key ${vk}: spectral distances ${JSON.stringify(distances)}`);
  }
});

test("a later start hands its mute request to the running core", async () => {
  const second = await wine.run(CORE, ["--mute"]);
  assert.equal(second.code, 0, second.stderr);
  await core.waitForLine(/^sonitap-core: muted/);
  // Muted: a press stays silent while the core keeps running.
  await monitor.waitForQuiet();
  const mark = monitor.position();
  await wine.run(SEND_KEYS, ["41"]);
  await monitor.waitForAudio(mark, 1_500);
  assert.equal(findOnset(monitor.level(mark), 0), -1, "a key sounded while muted");
  assert.equal((await wine.run(CORE, ["--unmute"])).code, 0);
  await core.waitForLine(/^sonitap-core: sounding/);
  await soundOfKey("41");
});
