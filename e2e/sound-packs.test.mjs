// Sound packs in the whole program: a pack made here (one recording of two tones, sliced
// per key) is imported through the desktop's real file chooser, chosen in the profiles
// panel, and typing in another application sounds each key's own tone on the sink; the
// choice survives a restart. A "multi" pack imports from its folder. A broken pack is
// refused with a message and changes nothing.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { execFileSync } from "node:child_process";
import { appWindow, findWindows, startApp, startDesktop, waitFor, xdotool } from "./harness.mjs";
import { recordMonitor } from "./program-support/monitor.mjs";
import { LONG, clickElement, clickUntil, focusWindow, openTab, pageCondition, pointInto, startOtherApp } from "./program-support/session.mjs";
import { RATE, dominantFrequency } from "./program-support/sound.mjs";

const SCREEN = { width: 1600, height: 1000 };
const OTHER = { x: 1420, y: 40, width: 160, height: 200 };
const SOUND_WITHIN_MS = 10_000;
// Far apart, so the engine's small random pitch changes never blur them.
const TONE_A = 400;
const TONE_S = 1200;
const TONE_D = 700;
const SLICE_MS = 300;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A 16-bit mono WAV of sine tones back to back, `ms` each, faded in and out. */
function tonesWav(frequencies, ms) {
  const per = Math.round((RATE * ms) / 1000);
  const frames = per * frequencies.length;
  const out = Buffer.alloc(44 + frames * 2);
  out.write("RIFF", 0);
  out.writeUInt32LE(36 + frames * 2, 4);
  out.write("WAVEfmt ", 8);
  out.writeUInt32LE(16, 16);
  out.writeUInt16LE(1, 20);
  out.writeUInt16LE(1, 22);
  out.writeUInt32LE(RATE, 24);
  out.writeUInt32LE(RATE * 2, 28);
  out.writeUInt16LE(2, 32);
  out.writeUInt16LE(16, 34);
  out.write("data", 36);
  out.writeUInt32LE(frames * 2, 40);
  frequencies.forEach((f, t) => {
    for (let i = 0; i < per; i++) {
      const fade = Math.min(1, i / 200, (per - 1 - i) / 200);
      const v = 0.5 * fade * Math.sin((2 * Math.PI * f * i) / RATE);
      out.writeInt16LE(Math.round(v * 32767), 44 + (t * per + i) * 2);
    }
  });
  return out;
}

// GTK 3.24's own file chooser reports a critical (gtk_widget_event on its location field,
// not yet realized) at the first key typed into it; only this file, which types into the
// chooser, lets GLib criticals pass.
const CHOOSER_ENV = { G_DEBUG: "" };

let desktop, app, main, other, monitor, work, home;
before(async () => {
  work = mkdtempSync(join(tmpdir(), "sonitap-packs-e2e-"));
  // The pack as people share it: a .zip of its folder.
  const folder = join(work, "Two Tones");
  mkdirSync(folder);
  writeFileSync(join(folder, "tones.wav"), tonesWav([TONE_A, TONE_S], SLICE_MS));
  writeFileSync(
    join(folder, "config.json"),
    JSON.stringify({
      id: "two-tones",
      name: "Two Tones",
      key_define_type: "single",
      sound: "tones.wav",
      defines: { 30: [0, SLICE_MS], 31: [SLICE_MS, SLICE_MS] },
    }),
  );
  execFileSync("zip", ["-qr", join(work, "two-tones.zip"), "Two Tones"], { cwd: work });
  // A "multi" pack, chosen by the config.json in its folder: D has a file, A none.
  const multi = join(work, "per-key");
  mkdirSync(join(multi, "keys"), { recursive: true });
  writeFileSync(join(multi, "keys", "d.wav"), tonesWav([TONE_D], SLICE_MS));
  writeFileSync(
    join(multi, "config.json"),
    JSON.stringify({ name: "Per Key", key_define_type: "multi", defines: { 32: "keys/d.wav", 30: null } }),
  );
  mkdirSync(join(work, "broken"));
  writeFileSync(join(work, "broken", "config.json"), '{"name": "Broken", "key_define_type": "single"');

  home = mkdtempSync(join(tmpdir(), "sonitap-home-"));
  desktop = await startDesktop({ audio: true, ...SCREEN });
  monitor = await recordMonitor(desktop);
  app = await startApp(desktop, { home, env: CHOOSER_ENV });
  main = await appWindow(desktop, app, "main", LONG);
  await app.waitForRendererReady(LONG);
  other = await startOtherApp(desktop, OTHER);
});
after(async () => {
  await other?.stop();
  await app?.stop();
  await monitor?.stop();
  await desktop?.stop();
  if (home) rmSync(home, { recursive: true, force: true });
  if (work) rmSync(work, { recursive: true, force: true });
});

/** Picks `path` in the file chooser that IMPORT PACK opens, by typing it into its location field. */
async function importThroughChooser(path) {
  await openTab(desktop, app, main, "profiles");
  await clickElement(desktop, app, main, ".pack-import-button");
  const open = () => findWindows(desktop, { name: "^Import sound pack$", visibleOnly: true });
  const [chooser] = await waitFor(open, LONG);
  await focusWindow(desktop, chooser);
  // Typed as real input into the focused chooser (GTK ignores sent events); the location
  // field takes a moment to appear and may complete what is typed, so the whole field is
  // replaced and Return repeated until the chooser goes.
  await xdotool(desktop, "key", "ctrl+l");
  await sleep(500);
  await xdotool(desktop, "key", "ctrl+a");
  await xdotool(desktop, "type", "--delay", "20", path);
  await sleep(300);
  await waitFor(async () => {
    if ((await open()).length === 0) return true;
    await xdotool(desktop, "key", "Return");
    return false;
  }, LONG, 1000);
}

/** The dominant frequency of the sound the next press of `key` in the other application makes. */
async function heardTone(key) {
  await focusWindow(desktop, other.id);
  await pointInto(desktop, other);
  await monitor.waitForQuiet();
  const mark = monitor.position();
  await xdotool(desktop, "key", key);
  const onset = await monitor.waitForSound(mark, { withinMs: SOUND_WITHIN_MS });
  assert.ok(onset >= 0, `${key}: no sound`);
  const length = Math.round(0.15 * RATE);
  await monitor.waitForAudio(onset, 200);
  return dominantFrequency(monitor.wave(onset + 500, onset + 500 + length));
}

const near = (heard, tone, what) => assert.ok(Math.abs(heard - tone) < tone * 0.12, `${what}: heard ${heard} Hz, expected ${tone}`);

test("a broken pack is refused with a message and nothing is installed", async () => {
  await importThroughChooser(join(work, "broken", "config.json"));
  const message = await pageCondition(app, "main", `document.querySelector(".pack-import-message")?.textContent`);
  assert.match(message, /^Pack not imported: config\.json is not valid JSON/);
  assert.equal(await app.evaluate("main", `document.querySelectorAll(".user-pack").length`, LONG), 0);
});

test("an imported .zip pack plays each key's own slice and stays chosen after a restart", async () => {
  await importThroughChooser(join(work, "two-tones.zip"));
  const card = '.profile-card[data-profile="pack:two-tones"]';
  await pageCondition(app, "main", `!!document.querySelector('${card}')`);
  await clickUntil(desktop, app, main, card, `!!document.querySelector('${card}.selected')`);
  await app.waitForLine(/Sounds loaded for pack: pack:two-tones/, LONG);
  near(await heardTone("a"), TONE_A, "a");
  near(await heardTone("s"), TONE_S, "s");
  // A letter the pack leaves out plays one of the letters' tones.
  const stand_in = await heardTone("k");
  assert.ok([TONE_A, TONE_S].some((tone) => Math.abs(stand_in - tone) < tone * 0.12), `k: heard ${stand_in} Hz`);

  await app.stop();
  app = await startApp(desktop, { home, env: CHOOSER_ENV });
  main = await appWindow(desktop, app, "main", LONG);
  await app.waitForLine(/Sounds loaded for pack: pack:two-tones/, LONG);
  near(await heardTone("s"), TONE_S, "s after a restart");
});

test("a pack folder chosen by its config.json plays a file per key", async () => {
  await importThroughChooser(join(work, "per-key", "config.json"));
  const card = '.profile-card[data-profile="pack:per-key"]';
  await pageCondition(app, "main", `!!document.querySelector('${card}')`);
  await clickUntil(desktop, app, main, card, `!!document.querySelector('${card}.selected')`);
  await app.waitForLine(/Sounds loaded for pack: pack:per-key/, LONG);
  near(await heardTone("d"), TONE_D, "d");
  // Both packs stay listed after the built-in profiles.
  const listed = await app.evaluate("main", `[...document.querySelectorAll(".profile-card")].slice(11).map((c) => c.dataset.profile)`, LONG);
  assert.deepEqual(listed, ["pack:per-key", "pack:two-tones"]);
});
