// While nobody can see the main window (minimised, or hidden with the floating keyboard
// kept) its page does no frame work: no animation-frame callbacks, no changes to the
// drawn document, no running animations, however many keys are typed meanwhile. Shown
// again, it draws at once what happened meanwhile: every press counted and logged.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { appWindow, isMapped, startApp, startDesktop, waitFor, xdotool } from "./harness.mjs";

const LONG = 120_000;
const QUIET_MS = 3_000;

// Counts the main page's frame work from document start: animation-frame callbacks and
// every change to the document (each one would be drawn in the next frame).
const FRAME_WORK_SCRIPT = `(() => {
  if (/[?&]overlay=/.test(location.search)) return;
  const work = (window.__frameWork = { frames: 0, mutations: 0 });
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => { work.frames++; callback(time); });
  addEventListener("DOMContentLoaded", () =>
    new MutationObserver((records) => { work.mutations += records.length; })
      .observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true }));
})()`;

const FRAME_WORK = `({
  ...window.__frameWork,
  visibility: document.visibilityState,
  running: document.getAnimations().filter((a) => a.playState === "running")
    .map((a) => (a.animationName ?? a.transitionProperty) + " on " + (a.effect?.target?.className ?? "")),
  typed: document.querySelector('[data-testid="stat-keystrokes"] .stat-value')?.textContent,
  rows: document.querySelectorAll(".log-row").length,
})`;

let desktop;
before(async () => {
  desktop = await startDesktop({ compositor: false, audio: false, width: 1280, height: 900 });
});
after(async () => {
  await desktop?.stop();
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const frameWork = (app) => app.evaluate("main", FRAME_WORK, 20_000);
const typeKeys = async (count) => {
  for (let i = 0; i < count; i++) await xdotool(desktop, "key", "a");
};

async function startTyped(t) {
  const app = await startApp(desktop, { script: FRAME_WORK_SCRIPT });
  t.after(() => app.stop());
  await app.waitForRendererReady(LONG);
  const main = await appWindow(desktop, app, "main", LONG);
  await waitFor(() => isMapped(desktop, main), LONG);
  // The first keys may come before the page listens.
  await waitFor(async () => {
    await typeKeys(1);
    return waitFor(async () => Number((await frameWork(app)).typed) > 0, 5_000).catch(() => false);
  }, LONG, 0);
  // The press is drawn and its short transitions end; only endless animations still run.
  await waitFor(
    () =>
      app.evaluate(
        "main",
        `(async () => {
          await new Promise((resolve) => requestAnimationFrame(resolve));
          return document.getAnimations().every((a) => a.playState !== "running" || a.effect.getComputedTiming().iterations === Infinity);
        })()`,
        LONG,
      ),
    LONG,
    250,
  );
  return { app, main };
}

/** Types while the page is unseen: nothing may be drawn; every press shows once it is seen again. */
async function assertRestsWhileUnseen(app, show) {
  await waitFor(async () => (await frameWork(app)).visibility === "hidden", LONG);
  await sleep(500);
  const before = await frameWork(app);
  await typeKeys(5);
  await sleep(QUIET_MS);
  const unseen = await frameWork(app);
  assert.equal(unseen.frames, before.frames, "no animation-frame callbacks while unseen");
  assert.equal(unseen.mutations, before.mutations, "nothing in the document changed while unseen");
  assert.deepEqual(unseen.running, [], "no animation runs while unseen");
  assert.equal(unseen.typed, before.typed);

  await show();
  const seen = await waitFor(async () => {
    const now = await frameWork(app);
    return now.visibility === "visible" && Number(now.typed) === Number(before.typed) + 5 && now.rows === before.rows + 5 && now;
  }, LONG);
  assert.ok(seen.frames > unseen.frames, "frames resume when shown");
}

test("a minimised main window's page does no frame work and catches up when restored", async (t) => {
  const { app, main } = await startTyped(t);
  await xdotool(desktop, "windowminimize", "--sync", main);
  await assertRestsWhileUnseen(app, () => xdotool(desktop, "windowactivate", "--sync", main));
});

test("a main window hidden behind the floating keyboard does no frame work and catches up when shown", async (t) => {
  const { app, main } = await startTyped(t);
  // What closing with "Keep Floating Keyboard After Closing App" does: the overlay stays, the window hides.
  await app.evaluate(
    "main",
    `(async () => {
      await window.__SONITAP__.invoke("set_mini_keyboard_overlay_visible", { visible: true });
      await window.__SONITAP__.invoke("window_close", { keepMiniKeyboardOpen: true });
      return true;
    })()`,
  );
  await waitFor(async () => !(await isMapped(desktop, main)), LONG);
  await assertRestsWhileUnseen(app, async () => {
    // Starting the program again brings the hidden window back.
    const second = await startApp(desktop, { home: app.home });
    try {
      assert.equal(await second.waitForExit(LONG), 0);
    } finally {
      // Its remote-control server would keep this test process alive.
      await second.stop();
    }
  });
});
