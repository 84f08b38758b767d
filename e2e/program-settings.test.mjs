// The user's settings in the whole program: what is chosen in the panels survives a
// restart; stored records that are not what the program wrote (not JSON, wrong types,
// arrays) start the program with its defaults instead of breaking it; a stored profile the
// program does not know sounds the synthesized fallback clicks.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { appWindow, startApp, startDesktop, waitFor, xdotool } from "./harness.mjs";
import { recordMonitor } from "./program-support/monitor.mjs";
import { LONG, clickUntil, focusWindow, openTab, pageCondition, startOtherApp } from "./program-support/session.mjs";
import { dominantFrequency, soundEnd } from "./program-support/sound.mjs";

const SCREEN = { width: 1600, height: 1000 };
const OTHER = { x: 1420, y: 40, width: 160, height: 200 };
const SOUND_WITHIN_MS = 10_000;
const DEFAULT_KEY_BASE = "rgb(10, 10, 31)"; // "#0a0a1f", the default theme's idle key cap

let desktop, monitor, other;
before(async () => {
  desktop = await startDesktop({ audio: true, ...SCREEN });
  monitor = await recordMonitor(desktop);
  other = await startOtherApp(desktop, OTHER);
});
after(async () => {
  await other?.stop();
  await monitor?.stop();
  await desktop?.stop();
});

async function start(t, options = {}) {
  const app = await startApp(desktop, options);
  t.after(() => app.stop());
  const main = await appWindow(desktop, app, "main", LONG);
  await app.waitForRendererReady(LONG);
  return { app, main };
}

/** The page's shown state that the stored records decide. */
const shownState = (app) =>
  app.evaluate(
    "main",
    `(() => ({
      volume: document.querySelector(".volume-value")?.textContent,
      keyBase: getComputedStyle(document.querySelector('.vkey[data-code="KeyA"]')).backgroundColor,
    }))()`,
    LONG,
  );

/** Stores the given raw texts (null removes the record) and reloads the main page. */
async function reloadWithStored(app, records) {
  const before = await app.evaluate("main", "performance.timeOrigin", LONG);
  const seen = app.lines.length;
  await app.evaluate(
    "main",
    `(() => {
      for (const [key, text] of Object.entries(${JSON.stringify(records)})) {
        text === null ? localStorage.removeItem(key) : localStorage.setItem(key, text);
      }
      setTimeout(() => location.reload(), 50);
      return true;
    })()`,
    LONG,
  );
  await pageCondition(app, "main", `performance.timeOrigin !== ${before} && window.__sonitapTestRendererReady === true`);
  return () => app.lines.slice(seen);
}

/** The recorded sound of one press of "a" typed in the other application. */
async function pressA() {
  await focusWindow(desktop, other.id);
  await monitor.waitForQuiet();
  const mark = monitor.position();
  await xdotool(desktop, "key", "a");
  const onset = await monitor.waitForSound(mark, { withinMs: SOUND_WITHIN_MS });
  assert.ok(onset >= 0, `no sound within ${SOUND_WITHIN_MS} ms`);
  await monitor.waitForQuiet(200);
  const end = onset + soundEnd(monitor.level(onset, onset + monitor.rate), 0);
  return { onset, end, wave: monitor.wave(onset, end) };
}

test("volume, profile and theme chosen in the panels are still in place after a restart", async (t) => {
  const first = await start(t);
  // The monitor tab's volume control, a quarter of the way along.
  const volume = await clickUntil(
    desktop, first.app, first.main, '.volume-control input[type="range"]',
    `(() => { const v = document.querySelector(".volume-value")?.textContent; return v !== "80%" && v; })()`,
    { fx: 0.25 },
  );
  await openTab(desktop, first.app, first.main, "profiles");
  await clickUntil(desktop, first.app, first.main, '.profile-card[data-profile="templebell"]', `!!document.querySelector('.profile-card.selected[data-profile="templebell"]')`);
  await first.app.waitForLine(/Sounds loaded for profile: templebell/, LONG);
  await openTab(desktop, first.app, first.main, "visual");
  await clickUntil(desktop, first.app, first.main, '.theme-card[data-theme="rakta"]', `!!document.querySelector('.theme-card.selected[data-theme="rakta"]')`);

  // Closed the way the user closes it: the system's close request, the program ends.
  await desktop.run("wmctrl", ["-i", "-c", String(first.main)]);
  assert.equal(await first.app.waitForExit(LONG), 0);

  const second = await start(t, { home: first.app.home });
  await second.app.waitForLine(/Sounds loaded for profile: templebell/, LONG);
  assert.deepEqual(await shownState(second.app), { volume, keyBase: "rgb(26, 0, 0)" });
  await openTab(desktop, second.app, second.main, "profiles");
  await pageCondition(second.app, "main", `!!document.querySelector('.profile-card.selected[data-profile="templebell"]')`);
  await openTab(desktop, second.app, second.main, "visual");
  await pageCondition(second.app, "main", `!!document.querySelector('.theme-card.selected[data-theme="rakta"]')`);
});

test("stored records that are not the program's start it with the defaults", async (t) => {
  const { app } = await start(t);
  for (const [what, settings, visual] of [
    ["not JSON", "{volume: 0.2", "theme=rakta"],
    ["arrays", "[0.2, \"templebell\"]", "[\"rakta\"]"],
    ["other JSON values", "null", "42"],
    [
      "fields of the wrong types",
      JSON.stringify({ volume: "0.2", activeProfile: 7, enabled: "yes", pitch: null, randomPitch: [] }),
      JSON.stringify({ theme: 3, keyBaseColor: 1, keySize: "big", categoryColors: [1], showLabels: "no" }),
    ],
  ]) {
    const since = await reloadWithStored(app, { "brimtone-settings": settings, "brimtone-visual": visual });
    await waitFor(() => since().some((l) => /Sounds loaded for profile: nadayoga/.test(l)), LONG).catch(() => {
      throw new Error(`${what}: the default profile was not loaded; the page said:\n${since().join("\n")}`);
    });
    assert.deepEqual(await shownState(app), { volume: "80%", keyBase: DEFAULT_KEY_BASE }, what);
    await pressA();
  }
  assert.equal(app.exited, null);
});

test("a stored profile the program does not know plays the synthesized clicks", async (t) => {
  const { app } = await start(t);
  await reloadWithStored(app, {
    "brimtone-settings": JSON.stringify({ activeProfile: "no-such-profile" }),
    "brimtone-visual": null,
  });
  const { onset, end, wave } = await pressA();
  // The fallback for a letter: an 800 Hz square wave that dies away within 30 ms, where
  // every sample of the library lasts a tenth of a second or more.
  assert.ok((end - onset) / monitor.rate < 0.05, `the sound lasted ${((end - onset) / monitor.rate).toFixed(3)} s`);
  const frequency = dominantFrequency(wave);
  assert.ok(Math.abs(frequency - 800) < 40, `dominant frequency ${frequency.toFixed(0)} Hz`);
});
