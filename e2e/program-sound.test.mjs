// The whole program answering input made in another application: key presses, mouse
// buttons and wheel steps sound on the desktop's sink while the focus stays elsewhere, the
// monitor tab lights the held key, keys and buttons that have no sound stay silent, the
// profile chosen in the panel is the one heard, and commands with arguments of the wrong
// type leave everything as it was.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { appWindow, isMapped, pixel, startDesktop, waitFor, windowGeometry, xdotool } from "./harness.mjs";
import { recordMonitor } from "./program-support/monitor.mjs";
import { LONG, clickUntil, elementBox, focusWindow, openTab, pageCondition, pointInto, startProgramBesideOther, stopAll } from "./program-support/session.mjs";
import { COMPARED_FRAMES, distanceToSample, readWav } from "./program-support/sound.mjs";

const SCREEN = { width: 1600, height: 1000 };
// Beside the main window (centred, 1200×800), so that neither covers the other.
const OTHER = { x: 1420, y: 40, width: 160, height: 200 };
// Generous: the machine running the tests may be busy; the latency itself is benchmarked.
const SOUND_WITHIN_MS = 10_000;
// How long a press that must stay silent is listened to before a sounding press follows.
const SILENT_MS = 1_500;
const SOUNDS = join(import.meta.dirname, "..", "ui", "sounds");

let desktop, app, main, other, monitor;
before(async () => {
  desktop = await startDesktop({ audio: true, ...SCREEN });
  monitor = await recordMonitor(desktop);
  ({ app, main, other } = await startProgramBesideOther(desktop, OTHER, { soundsLoaded: true }));
});
after(() => stopAll(other, app, monitor, desktop));

/**
 * Performs `action` and returns the frame index at which the sink next sounds (-1: not
 * within the window), starting from a quiet sink.
 */
async function soundOf(action, withinMs = SOUND_WITHIN_MS) {
  await monitor.waitForQuiet();
  const mark = monitor.position();
  await action();
  return { mark, onset: await monitor.waitForSound(mark, { withinMs }) };
}

/**
 * Performs `silent` (which must make no sound), listens for a while, then performs
 * `sounding` as a control: the first sound after both must come after the control.
 */
async function assertSilent(silent, sounding, what) {
  await monitor.waitForQuiet();
  const mark = monitor.position();
  await silent();
  await monitor.waitForAudio(mark, SILENT_MS);
  const control = monitor.position();
  await sounding();
  const onset = await monitor.waitForSound(mark, { withinMs: SILENT_MS + SOUND_WITHIN_MS });
  assert.ok(onset >= 0, `the control after ${what} made no sound: is the program still answering?`);
  assert.ok(onset >= control, `${what} made a sound ${((control - onset) / monitor.rate).toFixed(3)} s before the control`);
}

const key = (name) => () => xdotool(desktop, "key", name);

// A held key cap glows in its category colour (cyan and teal hues by default) over the
// dark idle cap.
const lit = (hex) => {
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return (g + b) / 2 - r > 25;
};

test("each key typed in another application sounds and lights on the monitor tab until released", async () => {
  await focusWindow(desktop, other.id);
  const origin = await windowGeometry(desktop, main);
  for (const [name, code] of [
    ["a", "KeyA"],
    ["5", "Digit5"],
    ["Return", "Enter"],
    ["space", "Space"],
    ["F5", "F5"],
  ]) {
    const selector = `.vkey[data-code="${code}"]`;
    // A point inside the key cap, clear of its legend.
    const box = await elementBox(app, selector);
    const at = [Math.round(origin.x + box.left + 4), Math.round(origin.y + box.top + box.height / 2)];
    const shown = async () => lit(await pixel(desktop, ...at));
    await waitFor(async () => !(await shown()), LONG);

    const { onset } = await soundOf(() => xdotool(desktop, "keydown", name));
    assert.ok(onset >= 0, `${name}: no sound within ${SOUND_WITHIN_MS} ms`);
    await pageCondition(app, "main", `!!document.querySelector('${selector}[data-held]')`);
    await waitFor(shown, LONG);

    await xdotool(desktop, "keyup", name);
    await pageCondition(app, "main", `!document.querySelector('${selector}[data-held]')`);
    await waitFor(async () => !(await shown()), LONG);
  }
  assert.equal(Number(await xdotool(desktop, "getactivewindow")), other.id, "the focus stayed in the other application");
});

test("keys without a web key code make no sound", async () => {
  await focusWindow(desktop, other.id);
  // XF86Tools is what the X keyboard map puts on the F13 key.
  for (const name of ["XF86Tools", "Print"]) await assertSilent(key(name), key("a"), name);
});

test("left and right clicks and wheel steps sound; a middle click does not", async () => {
  await focusWindow(desktop, other.id);
  await pointInto(desktop, other);
  for (const [what, button] of [
    ["left click", 1],
    ["right click", 3],
    ["wheel up", 4],
    ["wheel down", 5],
  ]) {
    const { onset } = await soundOf(() => xdotool(desktop, "click", button));
    assert.ok(onset >= 0, `${what}: no sound within ${SOUND_WITHIN_MS} ms`);
  }
  await assertSilent(() => xdotool(desktop, "click", 2), () => xdotool(desktop, "click", 1), "a middle click");
});

test("the profile chosen in the profiles panel is the one heard", async () => {
  const samples = Object.fromEntries(
    ["nadayoga", "sci-fi"].map((id) => [id, readWav(join(SOUNDS, id, "alpha.wav"))]),
  );
  // Which of the two samples the next press of "a" sounds like.
  const heardProfile = async () => {
    await focusWindow(desktop, other.id);
    const { onset } = await soundOf(key("a"));
    assert.ok(onset >= 0, "no sound for a");
    await monitor.waitForAudio(onset, (COMPARED_FRAMES / monitor.rate) * 1000);
    const heard = monitor.wave(onset, onset + COMPARED_FRAMES);
    const distances = Object.fromEntries(Object.entries(samples).map(([id, s]) => [id, distanceToSample(heard, s)]));
    const [best, second] = Object.entries(distances).sort((a, b) => a[1] - b[1]);
    // The nearest must also be clearly nearer: a mix or a wrong sound is near to neither.
    assert.ok(best[1] * 1.5 < second[1], `ambiguous sound: ${JSON.stringify(distances)}`);
    return { profile: best[0], distances };
  };
  const assertHeard = async (profile) => {
    const heard = await heardProfile();
    assert.equal(heard.profile, profile, `spectral distances: ${JSON.stringify(heard.distances)}`);
  };

  await assertHeard("nadayoga");
  await openTab(desktop, app, main, "profiles");
  await clickUntil(desktop, app, main, '.profile-card[data-profile="sci-fi"]', `!!document.querySelector('.profile-card.selected[data-profile="sci-fi"]')`);
  await app.waitForLine(/Sounds loaded for profile: sci-fi/, LONG);
  await assertHeard("sci-fi");
  await assertHeard("sci-fi");
});

test("commands sent with arguments of the wrong type are refused and change nothing", async () => {
  const overlay = await appWindow(desktop, app, "mini-keyboard-overlay", LONG);
  for (const [command, args] of [
    ["set_global_capture", { enabled: "false" }],
    ["set_global_capture", { enabled: 0 }],
    ["set_mini_keyboard_overlay_visible", { visible: 1 }],
    ["set_mini_keyboard_overlay_visible", [true]],
    ["set_keep_mini_keyboard_on_close", { enabled: null }],
    ["window_close", { keepMiniKeyboardOpen: "yes" }],
    ["window_close", { keepMiniKeyboardOpen: [] }],
  ]) {
    const outcome = await app.evaluate(
      "main",
      `window.__SONITAP__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)}).then(
        (value) => ({ value }), (error) => ({ error: String(error?.message ?? error) }))`,
      LONG,
    );
    assert.ok(outcome.error, `${command} ${JSON.stringify(args)} was accepted: ${JSON.stringify(outcome)}`);
  }
  // The program still runs with its window shown and the overlay hidden...
  assert.equal(app.exited, null);
  assert.ok(await isMapped(desktop, main));
  assert.equal(await isMapped(desktop, overlay), false);
  // ...and still listens to the other application.
  await focusWindow(desktop, other.id);
  const { onset } = await soundOf(key("b"));
  assert.ok(onset >= 0, "typing elsewhere no longer sounds");
});
