// "Record a Pack" in the whole program: a known take (synthesised clicks with known onsets)
// plays into a null sink whose monitor is the recorder's input while XTEST presses the keys
// as the clicks begin; the saved pack's timing pairs hold those clicks from their onsets
// (within 2 ms), it is chosen at once, and typing plays them back. Cancelling leaves
// nothing on disk, and the input is open only while the dialog records.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { spawn } from "node:child_process";
import { appWindow, productBinary, startApp, startDesktop, waitFor, xdotool } from "./harness.mjs";
import { recordMonitor } from "./program-support/monitor.mjs";
import { LONG, clickElement, focusWindow, openTab, pageCondition, pointInto, startOtherApp } from "./program-support/session.mjs";
import { RATE, resample, wav16 } from "./program-support/sound.mjs";

const SCREEN = { width: 1600, height: 1000 };
const OTHER = { x: 1420, y: 40, width: 160, height: 200 };
const FIXTURE_SINK = "fixture_take";
const RELEASE_AFTER = 0.15; // s from a press's click to its release's
// The take: each key's press click at `at` seconds of the fixture, its release click after.
const TAKE = [
  { key: "a", code: "KeyA", at: 1.0, tone: 2300 },
  { key: "s", code: "KeyS", at: 1.6, tone: 3100 },
  { key: "d", code: "KeyD", at: 2.2, tone: 1700 },
  { key: "space", code: "Space", at: 2.8, tone: 1200 },
  { key: "Return", code: "Enter", at: 3.4, tone: 2700 },
  { key: "j", code: "KeyJ", at: 4.0, tone: 3500 },
];
const SECONDS = 5;
const ONSET_MS = 2; // the slices' starts against the clicks' onsets
const PRE_ROLL_MS = 1; // what the recorder keeps before an onset
const MATCH = 0.9; // normalised cross-correlation of a made sound with its click
const CLICK_MS = 40;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** <build>/e2e/tools/take-player, beside the program's own build folder. */
function takePlayer() {
  const path = join(dirname(dirname(productBinary())), "e2e", "tools", "take-player");
  if (!existsSync(path)) throw new Error(`no ${path}: cmake --build <build> --target take-player`);
  return path;
}

/** One click: a decaying tone with some noise, at full strength from its first frame. */
function click(tone, amplitude, seed, rate = RATE) {
  const out = new Float32Array(Math.round(0.08 * rate));
  let state = seed;
  for (let i = 0; i < out.length; i++) {
    state = (state * 1664525 + 1013904223) >>> 0;
    const noise = (state / 2 ** 32) * 2 - 1;
    const t = i / rate;
    out[i] = amplitude * (0.7 * Math.cos(2 * Math.PI * tone * t) + 0.3 * noise) * Math.exp(-t / 0.01);
  }
  return out;
}
const pressClick = (k, i, rate) => click(k.tone, 0.6, 11 + i, rate);
const releaseClick = (k, i, rate) => click(k.tone * 1.3, 0.25, 101 + i, rate);

function fixture() {
  const frames = new Float32Array(SECONDS * RATE);
  TAKE.forEach((k, i) => {
    frames.set(pressClick(k, i, RATE), Math.round(k.at * RATE));
    frames.set(releaseClick(k, i, RATE), Math.round((k.at + RELEASE_AFTER) * RATE));
  });
  return wav16(frames.length, { sample: (f) => frames[f] });
}

/** Mono samples and rate of a 16-bit PCM WAV. */
function readPcm(path) {
  const bytes = readFileSync(path);
  let rate = 0;
  let channels = 1;
  for (let at = 12; at + 8 <= bytes.length; ) {
    const id = bytes.toString("ascii", at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === "fmt ") [channels, rate] = [bytes.readUInt16LE(at + 10), bytes.readUInt32LE(at + 12)];
    if (id === "data") {
      const out = new Float32Array(Math.floor(size / 2 / channels));
      for (let f = 0; f < out.length; f++) out[f] = bytes.readInt16LE(at + 8 + f * 2 * channels) / 32768;
      return { samples: out, rate };
    }
    at += 8 + size + (size & 1);
  }
  throw new Error(`${path}: no data`);
}

/** Where `needle` lines up best in `hay` (lags 0..maxLag) and how well. */
function align(hay, needle, maxLag) {
  let best = { lag: -1, correlation: -1 };
  let needleEnergy = 0;
  for (const v of needle) needleEnergy += v * v;
  for (let lag = 0; lag <= maxLag && lag + needle.length <= hay.length; lag++) {
    let dot = 0;
    let energy = 0;
    for (let i = 0; i < needle.length; i++) {
      dot += hay[lag + i] * needle[i];
      energy += hay[lag + i] ** 2;
    }
    const correlation = energy > 0 ? dot / Math.sqrt(energy * needleEnergy) : 0;
    if (correlation > best.correlation) best = { lag, correlation };
  }
  return best;
}

/** The program's streams recording from the sound server. */
async function recordingStreams() {
  const { stdout } = await desktop.run("pactl", ["list", "source-outputs"], { env: desktop.env });
  return stdout.split(/\n(?=Source Output #)/).filter((block) => block.includes("Sonitap pack recorder"));
}

let desktop, app, main, other, monitor, home, work;
const packsFolder = () => join(home, ".local", "share", "sonitap", "packs");
const packFolders = () => (existsSync(packsFolder()) ? readdirSync(packsFolder()) : []);
// The made pack plays back as recorded: no pitch spread, no stereo placement.
const SETTINGS_SCRIPT = `if (localStorage.getItem("brimtone-settings") === null)
  localStorage.setItem("brimtone-settings", JSON.stringify({ randomPitch: false, stereoSpread: false }));`;

before(async () => {
  work = mkdtempSync(join(tmpdir(), "sonitap-record-e2e-"));
  writeFileSync(join(work, "take.wav"), fixture());
  home = mkdtempSync(join(tmpdir(), "sonitap-home-"));
  desktop = await startDesktop({ audio: true, ...SCREEN });
  // The fixture plays into a sink of its own; its monitor is the default input, so the
  // recorder offers it first. The program plays on the desktop's sink as always.
  await desktop.run("pactl", ["load-module", "module-null-sink", `sink_name=${FIXTURE_SINK}`], { env: desktop.env });
  await desktop.run("pactl", ["set-default-source", `${FIXTURE_SINK}.monitor`], { env: desktop.env });
  monitor = await recordMonitor(desktop);
  app = await startApp(desktop, { home, script: SETTINGS_SCRIPT });
  main = await appWindow(desktop, app, "main", LONG);
  await app.waitForRendererReady(LONG);
  other = await startOtherApp(desktop, OTHER);
  await openTab(desktop, app, main, "profiles");
});
after(async () => {
  await other?.stop();
  await app?.stop();
  await monitor?.stop();
  await desktop?.stop();
  if (home) rmSync(home, { recursive: true, force: true });
  if (work) rmSync(work, { recursive: true, force: true });
});

const dialogOpen = `!!document.querySelector(".record-dialog")`;
const stepShown = (selector) => pageCondition(app, "main", `!!document.querySelector(${JSON.stringify(selector)})`);

async function openAndStart() {
  await clickElement(desktop, app, main, ".record-pack-button");
  await pageCondition(app, "main", dialogOpen);
  await waitFor(async () => (await recordingStreams()).length === 1, LONG);
  await clickElement(desktop, app, main, ".record-dialog .record-button.primary");
  await stepShown(".record-surface");
  await focusWindow(desktop, main);
}

test("the input is closed while the dialog does not record", async () => {
  assert.deepEqual(await recordingStreams(), []);
});

test("cancelling leaves nothing on disk and closes the input", async () => {
  const before = packFolders();
  await openAndStart();
  await xdotool(desktop, "key", "a", "s", "d");
  await xdotool(desktop, "key", "Escape");
  await pageCondition(app, "main", `!document.querySelector(".record-dialog")`);
  await waitFor(async () => (await recordingStreams()).length === 0, LONG);
  assert.deepEqual(packFolders(), before);
});

test("a known take becomes a pack whose slices start at the clicks' onsets and play them back", async () => {
  await openAndStart();
  // The take plays while XTEST presses each key as its click begins (5 ms before, on the
  // stream's own clock) and releases it as its release click begins.
  const keys = TAKE.map((k) => `${k.key}:${k.at}:${k.at + RELEASE_AFTER}`);
  const player = spawn(takePlayer(), [join(work, "take.wav"), FIXTURE_SINK, "5", ...keys], { env: desktop.env });
  let playerErrors = "";
  player.stderr.on("data", (d) => (playerErrors += d));
  assert.equal(await new Promise((resolve) => player.on("exit", resolve)), 0, playerErrors);
  await sleep(500);
  // SONITAP_RECORD_PICTURE=<file.png>: the dialog as it looks now, for the documentation.
  if (process.env.SONITAP_RECORD_PICTURE) {
    await pointInto(desktop, other);
    await desktop.run("import", ["-window", String(main), process.env.SONITAP_RECORD_PICTURE], { env: desktop.env });
  }
  await clickElement(desktop, app, main, ".record-dialog .record-button.primary"); // DONE
  await stepShown(".record-key.recorded");
  // Done closed the input.
  await waitFor(async () => (await recordingStreams()).length === 0, LONG);
  const cut = await app.evaluate("main", `[...document.querySelectorAll("button.record-key")].map((b) => b.dataset.code)`);
  assert.deepEqual([...cut].sort(), TAKE.map((k) => k.code).sort());

  const saveButton = `[...document.querySelectorAll(".record-dialog .record-button.primary")].at(-1)`;
  await app.evaluate("main", `${saveButton}.click()`);
  const card = '.profile-card[data-profile="pack:my-keyboard"]';
  await pageCondition(app, "main", `!!document.querySelector('${card}.selected') && !document.querySelector(".record-dialog")`);
  assert.deepEqual(packFolders(), ["my-keyboard"]); // nothing else was written

  // The saved timing pairs: each press and release slice starts at its click's onset.
  const folder = join(packsFolder(), "my-keyboard");
  // SONITAP_RECORD_KEEP=<folder>: a copy of the made pack, for its spectrogram sheet.
  if (process.env.SONITAP_RECORD_KEEP) cpSync(folder, process.env.SONITAP_RECORD_KEEP, { recursive: true });
  const config = JSON.parse(readFileSync(join(folder, "config.json"), "utf8"));
  const audio = readPcm(join(folder, config.audio_file));
  const errors = [];
  TAKE.forEach((k, i) => {
    const timing = config.definitions[k.code]?.timing;
    assert.equal(timing?.length, 2, `${k.code}: press and release`);
    // The clicks as played (at the fixture's rate), brought to the pack file's rate.
    const asFiled = (signal) => resample(signal, RATE / audio.rate);
    [asFiled(pressClick(k, i, RATE)), asFiled(releaseClick(k, i, RATE))].forEach((wanted, part) => {
      const [start, end] = timing[part];
      const slice = audio.samples.subarray(Math.round((start / 1000) * audio.rate), Math.round((end / 1000) * audio.rate));
      const found = align(slice, wanted.subarray(0, Math.round((CLICK_MS / 1000) * audio.rate)), Math.round(0.01 * audio.rate));
      const offsetMs = (found.lag / audio.rate) * 1000 - PRE_ROLL_MS;
      errors.push(Math.abs(offsetMs));
      assert.ok(found.correlation >= MATCH, `${k.code} ${part ? "release" : "press"}: correlation ${found.correlation}`);
      assert.ok(Math.abs(offsetMs) <= ONSET_MS, `${k.code} ${part ? "release" : "press"}: onset off by ${offsetMs} ms`);
    });
  });
  console.log(`slice onsets against the clicks: mean ${(errors.reduce((a, b) => a + b) / errors.length).toFixed(2)} ms, worst ${Math.max(...errors).toFixed(2)} ms`);

  // Typing in another application plays the made sounds.
  await app.waitForLine(/Sounds loaded for pack: pack:my-keyboard/, LONG);
  await focusWindow(desktop, other.id);
  await pointInto(desktop, other);
  for (const [i, k] of [[2, TAKE[2]], [5, TAKE[5]]]) {
    await monitor.waitForQuiet();
    const mark = monitor.position();
    await xdotool(desktop, "keydown", k.key);
    const onset = await monitor.waitForSound(mark, { withinMs: 10_000, threshold: 0.002 });
    assert.ok(onset >= 0, `${k.code}: no sound`);
    await monitor.waitForAudio(onset, 200);
    await xdotool(desktop, "keyup", k.key);
    const wanted = pressClick(k, i, RATE).subarray(0, Math.round((CLICK_MS / 1000) * RATE));
    const heard = monitor.wave(Math.max(0, onset - RATE / 100), onset + RATE / 10);
    const found = align(heard, wanted, RATE / 50);
    assert.ok(found.correlation >= MATCH, `${k.code} played back: correlation ${found.correlation}`);
  }
});
