// Key sounds do not wait for the page: while the main page's thread is held busy through the
// test build's hook, keys typed in another application still sound at once (the host plays
// them itself), and once the page is free again its counter catches up, each press counted
// once. The same holds for a chosen sound pack: its per-key slices and its release sound
// play from the host while the page is blocked.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startDesktop, waitFor, xdotool } from "./harness.mjs";
import { recordMonitor } from "./program-support/monitor.mjs";
import { LONG, clickUntil, focusWindow, openTab, pointInto, startProgramBesideOther, stopAll } from "./program-support/session.mjs";
import { RATE, dominantFrequency, monoWav } from "./program-support/sound.mjs";

const OTHER = { x: 1420, y: 40, width: 160, height: 200 };
const BLOCK_MS = 1_000;
// A press must be heard well inside the block: its sound cannot have come from the page.
const PRESS_WINDOW_MS = 400;
// Long enough for three sounds, each waited out before the next key.
const PACK_BLOCK_MS = 6_000;

let desktop, app, main, other, monitor;
before(async () => {
  desktop = await startDesktop({ audio: true, width: 1600, height: 1000 });
  monitor = await recordMonitor(desktop);
  ({ app, main, other } = await startProgramBesideOther(desktop, OTHER, { soundsLoaded: true }));
});
after(() => stopAll(other, app, monitor, desktop));

const keystrokes = async () =>
  Number(
    (await app.evaluate("main", `document.querySelector('[data-testid="stat-keystrokes"] .stat-value')?.textContent`, LONG))
      .replace(/\D/g, ""),
  );

test("keys typed elsewhere sound while the page is blocked, and the page counts each once afterwards", async () => {
  await focusWindow(desktop, other.id);
  // The host says in its first events whether it sounded them itself: wait for one it did.
  const before = await keystrokes();
  await xdotool(desktop, "key", "a");
  await app.waitForLine(/Global IPC #\d+: type=keydown code=KeyA .*played=true/, LONG);
  await waitFor(async () => (await keystrokes()) > before, LONG);

  const counted = await keystrokes();
  await monitor.waitForQuiet();
  const mark = monitor.position();
  await app.evaluate(
    "main",
    `setTimeout(() => {
       console.log("busy-page test: blocked");
       window.__sonitapTest.blockPage(${BLOCK_MS});
       console.log("busy-page test: free");
     }, 0), true`,
    LONG,
  );
  await app.waitForLine(/busy-page test: blocked/, LONG);
  await xdotool(desktop, "key", "s");
  const onset = await monitor.waitForSound(mark, { withinMs: PRESS_WINDOW_MS });
  await xdotool(desktop, "key", "d");
  await xdotool(desktop, "key", "f");
  assert.ok(onset >= 0, `no sound within ${PRESS_WINDOW_MS} ms of the press while the page was blocked`);

  await app.waitForLine(/busy-page test: free/, LONG);
  const freed = monitor.position();
  assert.ok(onset < freed, "the press was heard only after the page was free again");

  await waitFor(async () => (await keystrokes()) >= counted + 3, LONG);
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await keystrokes(), counted + 3, "each press counted once");
});

// Far apart, so the small random pitch changes never blur them.
const TONE_A = 400;
const TONE_S = 1200;
const TONE_UP = 2500;
const SLICE_MS = 300;

/** A 16-bit mono WAV of sine tones back to back, `ms` each, faded in and out. */
function tonesWav(frequencies, ms) {
  return monoWav(frequencies.length, ms, (t, i, per) => {
    const fade = Math.min(1, i / 200, (per - 1 - i) / 200);
    return 0.5 * fade * Math.sin((2 * Math.PI * frequencies[t] * i) / RATE);
  });
}

/** The sound the next `action` of `key` in the other application makes: its onset and main tone. */
async function heardWhileBlocked(key, action) {
  await monitor.waitForQuiet();
  const mark = monitor.position();
  await xdotool(desktop, action, key);
  const onset = await monitor.waitForSound(mark, { withinMs: PRESS_WINDOW_MS });
  assert.ok(onset >= 0, `${action} ${key}: no sound within ${PRESS_WINDOW_MS} ms while the page was blocked`);
  await monitor.waitForAudio(onset, 200);
  return { onset, tone: dominantFrequency(monitor.wave(onset + 500, onset + 500 + Math.round(0.15 * RATE))) };
}

const near = (heard, tone, what) => assert.ok(Math.abs(heard - tone) < tone * 0.12, `${what}: heard ${heard} Hz, expected ${tone}`);

test("a chosen pack's slices and its release sound play from the host while the page is blocked", async () => {
  // A and S are slices of one recording; every release is the same slice of the release recording.
  const folder = join(app.home, ".local", "share", "sonitap", "packs", "busy-tones");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "tones.wav"), tonesWav([TONE_A, TONE_S], SLICE_MS));
  writeFileSync(join(folder, "up.wav"), tonesWav([TONE_UP, TONE_UP], SLICE_MS));
  writeFileSync(
    join(folder, "config.json"),
    JSON.stringify({
      id: "busy-tones",
      name: "Busy Tones",
      key_define_type: "single",
      sound: "tones.wav",
      soundup: "up.wav",
      defines: { 30: [0, SLICE_MS], 31: [SLICE_MS, SLICE_MS] },
    }),
  );
  await openTab(desktop, app, main, "profiles");
  const card = '.profile-card[data-profile="pack:busy-tones"]';
  await clickUntil(desktop, app, main, card, `!!document.querySelector('${card}.selected')`);
  await app.waitForLine(/Sounds loaded for pack: pack:busy-tones/, LONG);
  await focusWindow(desktop, other.id);
  await pointInto(desktop, other);

  await app.evaluate(
    "main",
    `setTimeout(() => {
       console.log("busy-page test: pack blocked");
       window.__sonitapTest.blockPage(${PACK_BLOCK_MS});
       console.log("busy-page test: pack free");
     }, 0), true`,
    LONG,
  );
  await app.waitForLine(/busy-page test: pack blocked/, LONG);
  const a = await heardWhileBlocked("a", "keydown");
  const up = await heardWhileBlocked("a", "keyup");
  const s = await heardWhileBlocked("s", "key");
  await app.waitForLine(/busy-page test: pack free/, LONG);
  const freed = monitor.position();
  assert.ok(s.onset < freed, "the last sound was heard only after the page was free again");
  near(a.tone, TONE_A, "a down");
  near(up.tone, TONE_UP, "a up");
  near(s.tone, TONE_S, "s down");
});
