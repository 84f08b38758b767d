// Sound packs in the whole program: a pack made here (one recording of two tones, sliced
// per key) is imported through the desktop's real file chooser, chosen in the profiles
// panel, and typing in another application sounds each key's own tone on the sink; the
// choice survives a restart. A "multi" pack imports from its folder. A broken pack is
// refused with a message and changes nothing, as is a .zip whose entry name is not UTF-8
// (shown with the replacement character; the program goes on). A staging folder left by an
// interrupted import is gone after the start, and only one file chooser opens at a time.
// While a large pack imports, its card shows the progress and every key typed still sounds.
// A version 2 pack dropped onto the window (through a real X drag from a stand-in file
// manager) plays its variants and per-key releases; a broken pack placed in the packs
// folder by hand shows greyed with its reason. A chosen pack that grows past the budgets
// by hand is greyed at the next start, which goes on with the default profile and says so;
// a pack in a folder whose name is not UTF-8 plays and can be removed.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { execFileSync, spawn } from "node:child_process";
import { appWindow, findWindows, productBinary, startApp, startDesktop, waitFor, windowGeometry, xdotool } from "./harness.mjs";
import { recordMonitor } from "./program-support/monitor.mjs";
import { LONG, clickElement, clickUntil, focusWindow, openTab, pageCondition, pointInto, startOtherApp } from "./program-support/session.mjs";
import { RATE, dominantFrequency, monoWav, wav16 } from "./program-support/sound.mjs";

const SCREEN = { width: 1600, height: 1000 };
const OTHER = { x: 1420, y: 40, width: 160, height: 200 };
const SOUND_WITHIN_MS = 10_000;
// Far apart, so the engine's small random pitch changes never blur them.
const TONE_A = 400;
const TONE_S = 1200;
const TONE_D = 700;
const SLICE_MS = 300;
const V2_TONES = {
  "press/GENERIC_R0.wav": 400,
  "press/GENERIC_R1.wav": 640,
  "release/GENERIC.wav": 1000,
  "press/ENTER.wav": 1500,
  "release/ENTER.wav": 2200,
};
const SOURCE = { x: 1420, y: 420 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A 16-bit mono WAV of sine tones back to back, `ms` each, faded in and out. */
function tonesWav(frequencies, ms) {
  return monoWav(frequencies.length, ms, (t, i, per) => {
    const fade = Math.min(1, i / 200, (per - 1 - i) / 200);
    return 0.5 * fade * Math.sin((2 * Math.PI * frequencies[t] * i) / RATE);
  });
}

/** A 16-bit WAV of silence. */
const silentWav = (rate, channels, seconds) => wav16(rate * seconds, { rate, channels });

/** CRC-32 of `bytes`, as a .zip records it. */
function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

/** A .zip of stored (uncompressed) entries; names are raw bytes, so they need not be UTF-8. */
function storedZip(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const { name, data } of entries) {
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(10, 4);
    local.writeUInt32LE(crc32(data), 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(name.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(10, 4);
    central.writeUInt16LE(10, 6);
    central.writeUInt32LE(crc32(data), 16);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, name, data);
    centrals.push(central, name);
    offset += 30 + name.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// GTK 3.24's own file chooser reports a critical (gtk_widget_event on its location field,
// not yet realized) at the first key typed into it; only this file, which types into the
// chooser, lets GLib criticals pass.
const CHOOSER_ENV = { G_DEBUG: "" };

let desktop, app, main, other, monitor, work, home, staging;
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
  // A version 2 pack: two press variants for keys without their own, a pack-wide release,
  // Enter with its own press and release.
  const v2 = join(work, "V2 Tones");
  mkdirSync(join(v2, "press"), { recursive: true });
  mkdirSync(join(v2, "release"));
  for (const [file, tone] of Object.entries(V2_TONES)) writeFileSync(join(v2, file), tonesWav([tone], SLICE_MS));
  writeFileSync(
    join(v2, "config.json"),
    JSON.stringify({
      id: "v2-tones",
      name: "V2 Tones",
      version: 2,
      key_define_type: "multi",
      sound: "press/GENERIC_R{0-1}.wav",
      soundup: "release/GENERIC.wav",
      defines: { 28: "press/ENTER.wav", "28-up": "release/ENTER.wav" },
    }),
  );
  execFileSync("zip", ["-qr", join(work, "v2-tones.zip"), "V2 Tones"], { cwd: work });
  mkdirSync(join(work, "broken"));
  writeFileSync(join(work, "broken", "config.json"), '{"name": "Broken", "key_define_type": "single"');

  // An entry twice, under a Latin-1 name that is not UTF-8.
  const latin = Buffer.from([0x63, 0x61, 0x66, 0xe9, 0x2e, 0x77, 0x61, 0x76]); // "café.wav" in Latin-1
  const config = Buffer.from(JSON.stringify({ name: "Latin", key_define_type: "multi", defines: { 30: "a.wav" } }));
  const wav = tonesWav([TONE_A], 100);
  writeFileSync(
    join(work, "latin.zip"),
    storedZip([{ name: Buffer.from("config.json"), data: config }, { name: latin, data: wav }, { name: latin, data: wav }]),
  );

  // A large valid pack: eight files of 30 s, 48 kHz stereo (46 MB), decoded and resampled.
  const large = join(work, "large");
  mkdirSync(large);
  const defines = {};
  for (let i = 0; i < 8; i++) {
    writeFileSync(join(large, `${i}.wav`), silentWav(48000, 2, 30));
    defines[16 + i] = `${i}.wav`;
  }
  writeFileSync(join(large, "config.json"), JSON.stringify({ name: "Large", key_define_type: "multi", defines }));

  home = mkdtempSync(join(tmpdir(), "sonitap-home-"));
  // What an import ended by a crash would leave.
  staging = join(home, ".local", "share", "sonitap", "packs", ".import-12345");
  mkdirSync(join(staging, "pack"), { recursive: true });
  writeFileSync(join(staging, "pack", "half.wav"), wav);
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

/**
 * The dominant frequency of the sound the next `action` ("key": a press and release,
 * "keydown", "keyup") of `key` in the other application makes.
 */
async function heardTone(key, action = "key") {
  await focusWindow(desktop, other.id);
  await pointInto(desktop, other);
  await monitor.waitForQuiet();
  const mark = monitor.position();
  await xdotool(desktop, action, key);
  const onset = await monitor.waitForSound(mark, { withinMs: SOUND_WITHIN_MS });
  assert.ok(onset >= 0, `${action} ${key}: no sound`);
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

test("a staging folder left by an interrupted import is gone after the start", async () => {
  await waitFor(() => !existsSync(staging), LONG);
});

test("an entry name that is not UTF-8 is shown replaced, and only one chooser opens at a time", async () => {
  await openTab(desktop, app, main, "profiles");
  const packsBefore = await app.evaluate("main", `document.querySelectorAll(".user-pack").length`, LONG);
  await clickElement(desktop, app, main, ".pack-import-button");
  const open = () => findWindows(desktop, { name: "^Import sound pack$", visibleOnly: true });
  await waitFor(open, LONG);
  // A second click while the chooser is open brings it forward instead of opening another.
  await app.evaluate("main", `document.querySelector(".pack-import-button").click(), true`, LONG);
  await sleep(1000);
  assert.equal((await open()).length, 1);
  await importThroughChooser(join(work, "latin.zip"));
  const message = await pageCondition(app, "main", `document.querySelector(".pack-import-message")?.textContent`);
  assert.equal(message, "Pack not imported: the .zip holds caf\uFFFD.wav twice");
  assert.equal(app.exited, null, "the program is still running");
  assert.equal(await app.evaluate("main", `document.querySelectorAll(".user-pack").length`, LONG), packsBefore);
});

test("while a large pack imports, its card shows the progress and every key typed sounds", async () => {
  await importThroughChooser(join(work, "large", "config.json"));
  const shown = await pageCondition(app, "main", `document.querySelector(".importing-pack")?.textContent`);
  assert.match(shown, /large.*Importing… \d+ %/);
  let during = 0;
  for (let press = 0; press < 6; press++) {
    if (await app.evaluate("main", `!!document.querySelector(".importing-pack")`, LONG)) during++;
    await focusWindow(desktop, other.id);
    await monitor.waitForQuiet();
    const mark = monitor.position();
    await xdotool(desktop, "key", "d");
    assert.ok((await monitor.waitForSound(mark, { withinMs: SOUND_WITHIN_MS })) >= 0, `press ${press}: no sound`);
  }
  assert.ok(during > 0, "the import ended before the first press");
  const outcome = await pageCondition(
    app,
    "main",
    `document.querySelector('.profile-card[data-profile="pack:large"]') ? "imported" : document.querySelector(".pack-import-message")?.textContent`,
  );
  assert.equal(outcome, "imported");
  assert.equal(await app.evaluate("main", `document.querySelectorAll(".importing-pack").length`, LONG), 0);
});

/** Drags `file` from a stand-in file manager and drops it onto the main window, with real pointer input. */
async function dropOntoMain(file) {
  const binary = join(dirname(productBinary()), "..", "tests", "sonitap-drag-source");
  const source = spawn(binary, [String(SOURCE.x), String(SOURCE.y), file], { env: desktop.env, stdio: "ignore" });
  const exited = new Promise((resolve) => source.once("exit", resolve));
  try {
    const [id] = await waitFor(() => findWindows(desktop, { name: "^Drag source$", visibleOnly: true }), LONG);
    const from = await windowGeometry(desktop, id);
    const to = await windowGeometry(desktop, main);
    const [x0, y0] = [from.x + from.width / 2, from.y + from.height / 2];
    const [x1, y1] = [to.x + to.width / 2, to.y + to.height / 2];
    await xdotool(desktop, "mousemove", String(x0), String(y0));
    await xdotool(desktop, "mousedown", "1");
    for (let step = 1; step <= 12; step++) {
      const t = step / 12;
      await xdotool(desktop, "mousemove", String(Math.round(x0 + (x1 - x0) * t)), String(Math.round(y0 + (y1 - y0) * t)));
      await sleep(60);
    }
    await sleep(300);
    await xdotool(desktop, "mouseup", "1");
    await sleep(500);
  } finally {
    if (source.exitCode === null && source.signalCode === null) source.kill("SIGTERM");
    await exited;
  }
}

test("a version 2 pack dropped onto the window plays its variants, its release and Enter's own", async () => {
  await openTab(desktop, app, main, "profiles");
  await dropOntoMain(join(work, "v2-tones.zip"));
  const card = '.profile-card[data-profile="pack:v2-tones"]';
  await pageCondition(app, "main", `!!document.querySelector('${card}')`);
  await clickUntil(desktop, app, main, card, `!!document.querySelector('${card}.selected')`);
  await app.waitForLine(/Sounds loaded for pack: pack:v2-tones/, LONG);
  const variants = [V2_TONES["press/GENERIC_R0.wav"], V2_TONES["press/GENERIC_R1.wav"]];
  const which = (heard) => variants.findIndex((tone) => Math.abs(heard - tone) < tone * 0.12);
  // Two variants, never the same twice in a row: they alternate.
  const first = which(await heardTone("k", "keydown"));
  near(await heardTone("k", "keyup"), V2_TONES["release/GENERIC.wav"], "k up");
  const second = which(await heardTone("k", "keydown"));
  await heardTone("k", "keyup");
  assert.ok(first >= 0 && second >= 0 && first !== second, `variants heard: ${first}, ${second}`);
  near(await heardTone("Return", "keydown"), V2_TONES["press/ENTER.wav"], "Return down");
  near(await heardTone("Return", "keyup"), V2_TONES["release/ENTER.wav"], "Return up");
});

test("a broken pack placed in the packs folder by hand shows greyed with its reason", async () => {
  await openTab(desktop, app, main, "profiles");
  const folder = join(home, ".local", "share", "sonitap", "packs", "Hand Placed");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "config.json"), JSON.stringify({ name: "Hand", key_define_type: "multi", defines: { 30: "gone.wav" } }));
  const reason = await pageCondition(
    app,
    "main",
    `document.querySelector('.broken-pack[data-profile="pack:Hand Placed"] .broken-pack-reason')?.textContent`,
  );
  assert.match(reason, /gone\.wav is missing/);
});

test("a chosen pack grown past the budgets by hand is greyed at the next start, which plays the default and says so", async () => {
  await openTab(desktop, app, main, "profiles");
  const folder = join(home, ".local", "share", "sonitap", "packs", "Growing");
  mkdirSync(folder, { recursive: true });
  const config = (count) => {
    const defines = {};
    for (let i = 0; i < count; i++) defines[16 + i] = `part${i}.wav`;
    return JSON.stringify({ name: "Growing", key_define_type: "multi", defines });
  };
  writeFileSync(join(folder, "part0.wav"), silentWav(8000, 1, 59));
  writeFileSync(join(folder, "config.json"), config(1));
  const card = '.profile-card[data-profile="pack:Growing"]';
  await pageCondition(app, "main", `!!document.querySelector('${card}')`);
  await clickUntil(desktop, app, main, card, `!!document.querySelector('${card}.selected')`);
  await app.waitForLine(/Sounds loaded for pack: pack:Growing/, LONG);

  // Eleven minutes of audio in all: over the budget an import would refuse.
  await app.stop();
  for (let i = 1; i < 11; i++) writeFileSync(join(folder, `part${i}.wav`), silentWav(8000, 1, 59));
  writeFileSync(join(folder, "config.json"), config(11));
  app = await startApp(desktop, { home, env: CHOOSER_ENV });
  main = await appWindow(desktop, app, "main", LONG);
  await app.waitForRendererReady(LONG);
  await openTab(desktop, app, main, "profiles");
  const reason = await pageCondition(
    app,
    "main",
    `document.querySelector('.broken-pack[data-profile="pack:Growing"] .broken-pack-reason')?.textContent`,
  );
  assert.match(reason, /the pack's audio lasts more than 600 s in all/);
  const message = await pageCondition(app, "main", `document.querySelector(".pack-import-message")?.textContent`);
  assert.match(message, /^The chosen pack Growing cannot be played \(the pack's audio lasts more than 600 s.*\): .+ plays instead$/);
  assert.equal(app.exited, null, "the program is still running");
  const chosen = await app.evaluate("main", `document.querySelector(".profile-card.selected")?.dataset.profile`, LONG);
  assert.ok(chosen && !chosen.startsWith("pack:"), `chosen: ${chosen}`);
});

test("a pack in a folder whose name is not UTF-8 plays and can be removed", async () => {
  await openTab(desktop, app, main, "profiles");
  const packs = Buffer.from(join(home, ".local", "share", "sonitap", "packs") + "/");
  const folder = Buffer.concat([packs, Buffer.from("Caf"), Buffer.from([0xe9])]);
  mkdirSync(Buffer.concat([folder, Buffer.from("/keys")]), { recursive: true });
  writeFileSync(Buffer.concat([folder, Buffer.from("/keys/d.wav")]), tonesWav([TONE_D], SLICE_MS));
  writeFileSync(
    Buffer.concat([folder, Buffer.from("/config.json")]),
    JSON.stringify({ name: "Latin Folder", key_define_type: "multi", defines: { 32: "keys/d.wav" } }),
  );
  const card = '.profile-card[data-profile="pack:Caf%E9"]';
  await pageCondition(app, "main", `!!document.querySelector('${card}')`);
  await clickUntil(desktop, app, main, card, `!!document.querySelector('${card}.selected')`);
  await app.waitForLine(/Sounds loaded for pack: pack:Caf%E9/, LONG);
  near(await heardTone("d"), TONE_D, "d");

  await openTab(desktop, app, main, "profiles");
  await app.evaluate("main", `document.querySelector('button[aria-label="remove Latin Folder"]').click(), true`, LONG);
  await app.evaluate("main", `document.querySelector(".user-pack-button.danger").click(), true`, LONG);
  await pageCondition(app, "main", `!document.querySelector('${card}')`);
  assert.ok(!existsSync(folder), "the folder is gone");
  const message = await pageCondition(
    app,
    "main",
    `[...document.querySelectorAll(".pack-import-message")].map((p) => p.textContent).find((t) => t.includes("Latin Folder"))`,
  );
  assert.match(message, /^The chosen pack Latin Folder is no longer installed: .+ plays instead$/);
});
