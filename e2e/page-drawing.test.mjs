// How cheaply the main window's page draws, in the real web view.
//
// What one change repaints. The page is laid out so that no content change moves or
// resizes anything else: a tick of the SESSION clock repaints the clock's value, and a
// single key press the pressed key, the counters, the last-key bar and the log, and
// nothing of the rest of the window. Read from the X server's DAMAGE extension, which
// reports the bounding box of all that the web view pushes in one frame: so each change
// of a press is watched on its own, with the monitor's other changing parts taken out,
// and every rectangle drawn must lie within the bounding box of the boxes that change
// (each grown by what its glow reaches). Something must be drawn.
//
// The decorative scanlines, drawn from one small tile, are the pixels of the striped
// gradient they replace.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { appWindow, isMapped, startApp, startDesktop, waitFor, xdotool } from "./harness.mjs";
import { watchDamage } from "./program-support/damage.mjs";
import { focusWindow, startOtherApp } from "./program-support/session.mjs";

const LONG = 120_000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One row per change: what is done, what is hidden meanwhile, and the boxes that may
// repaint, as selectors with the margin their glow reaches. The main window stays in the
// background, where the status dot rests.
// Held long enough to be drawn lit.
const press = (key) => async () => {
  await xdotool(desktop, "keydown", key);
  await sleep(250);
  await xdotool(desktop, "keyup", key);
};
const CHANGES = [
  {
    name: "a tick of the SESSION clock",
    act: async () => {},
    hidden: [],
    boxes: [['[data-testid="stat-session"] .stat-value', 0]],
  },
  {
    // The key with its glow and ripple; the engine also redraws a thin strip along the
    // top of the keyboard's scrolling area when a key's layer comes and goes.
    name: "a press lighting its key",
    act: press("a"),
    hidden: [".stat-cards", ".last-key-bar", ".log-box"],
    boxes: [['.vkey[data-code="KeyA"]', 16], [".visualizer-body", 0]],
  },
  {
    name: "a press lighting a wider key",
    act: press("Tab"),
    hidden: [".stat-cards", ".last-key-bar", ".log-box"],
    boxes: [['.vkey[data-code="Tab"]', 16], [".visualizer-body", 0]],
  },
  {
    // Each laid out in a frame of its own (the frame clock's layout work): two contained
    // boxes laid out in one frame make the web engine lay out and repaint the whole window.
    name: "a press counted and shown as the last key",
    act: press("k"),
    hidden: ['[data-testid="stat-session"]', ".visualizer-box", ".log-box"],
    boxes: [
      ['[data-testid="stat-keystrokes"] .stat-value', 0],
      ['[data-testid="stat-kpm"] .stat-value', 0],
      ['[data-testid="last-key-bar"]', 2],
    ],
  },
  {
    // The log's flush (its first row after the log was hidden, and with every box shown
    // below) lays out and repaints the whole panel or window.
    name: "a press logged",
    act: press("l"),
    todo: "a log flush repaints the panel",
    hidden: [".stat-cards", ".last-key-bar", ".visualizer-box"],
    boxes: [[".log-body", 0]],
  },
  {
    // Everything a press changes, nothing hidden: the frames that draw it, however they
    // share the boxes, reach none of the window around them (the title bar, the tab bar,
    // the boxes' headers).
    name: "a whole press",
    act: press("m"),
    todo: "a log flush repaints the panel",
    hidden: ['[data-testid="stat-session"]'],
    boxes: [
      ['.vkey[data-code="KeyM"]', 16],
      ['[data-testid="stat-keystrokes"] .stat-value', 0],
      ['[data-testid="stat-kpm"] .stat-value', 0],
      ['[data-testid="last-key-bar"]', 2],
      [".log-body", 0],
    ],
  },
];
const WATCH_MS = 1_200;

// The bounding box of the boxes, in window coordinates.
const BOUNDS_OF = (boxes) => `(() => {
  const found = ${JSON.stringify(boxes)}.map(([selector, margin]) => {
    const el = document.querySelector(selector);
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return { left: r.left - margin, top: r.top - margin, right: r.right + margin, bottom: r.bottom + margin };
  });
  if (found.includes(null)) return null;
  return {
    left: Math.min(...found.map((b) => b.left)), top: Math.min(...found.map((b) => b.top)),
    right: Math.max(...found.map((b) => b.right)), bottom: Math.max(...found.map((b) => b.bottom)),
  };
})()`;

// Hidden parts still repaint their boxes (unseen), so they are taken out of the layout.
const hideOnly = (selectors) =>
  app.evaluate(
    "main",
    `(async () => {
      let style = document.getElementById("hidden-for-test");
      if (!style) { style = document.createElement("style"); style.id = "hidden-for-test"; document.head.append(style); }
      style.textContent = ${JSON.stringify(selectors.map((s) => `${s} { display: none !important; }`).join("\n"))};
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return true;
    })()`,
  );

// Hiding parts repaints the panel once; on a busy machine that can take a while, so wait for
// a quiet spell (between two clock ticks, where the clock shows) before watching a change.
const settled = async () => {
  for (let tries = 0; tries < 25; tries++) {
    const mark = damage.mark();
    await sleep(300);
    if (damage.since(mark).length === 0) return;
  }
};

// Device pixels are whole: a box's edge may round outwards by one.
const inside = (rect, box) =>
  rect.x >= Math.floor(box.left) - 1 &&
  rect.y >= Math.floor(box.top) - 1 &&
  rect.x + rect.width <= Math.ceil(box.right) + 1 &&
  rect.y + rect.height <= Math.ceil(box.bottom) + 1;

let desktop, app, main, other, damage;
before(async () => {
  desktop = await startDesktop({ compositor: false, audio: false, width: 1400, height: 900 });
  app = await startApp(desktop);
  await app.waitForRendererReady(LONG);
  main = await appWindow(desktop, app, "main", LONG);
  await waitFor(() => isMapped(desktop, main), LONG);
  // Booted, the boot-in played, the fonts in: from here on only changes repaint.
  await waitFor(
    () =>
      app.evaluate(
        "main",
        `document.fonts.ready.then(() => !!document.querySelector('.main-frame.is-settled [data-testid="monitor-panel"]'))`,
        LONG,
      ),
    LONG,
    250,
  );
  other = await startOtherApp(desktop, { x: 1230, y: 700, width: 160, height: 180 });
  await focusWindow(desktop, other.id);
  await xdotool(desktop, "mousemove", "--sync", 1399, 899);
  await sleep(1_000);
  damage = await watchDamage(desktop, main);
});
after(async () => {
  await damage?.stop();
  await other?.stop();
  await app?.stop();
  await desktop?.stop();
});

for (const change of CHANGES) {
  test(`${change.name} repaints only the boxes that change`, { todo: change.todo }, async () => {
    await hideOnly(change.hidden);
    await settled();
    const bounds = await app.evaluate("main", BOUNDS_OF(change.boxes));
    assert.ok(bounds, "every box is on the page");
    const mark = damage.mark();
    await change.act();
    await sleep(WATCH_MS);
    const rects = damage.since(mark);
    assert.ok(rects.length > 0, "something was drawn");
    const outside = rects.filter((rect) => !inside(rect, bounds));
    const box = `${Math.round(bounds.right - bounds.left)}x${Math.round(bounds.bottom - bounds.top)}+${Math.round(bounds.left)}+${Math.round(bounds.top)}`;
    assert.deepEqual(
      outside.map(({ x, y, width, height }) => `${width}x${height}+${x}+${y}`),
      [],
      `repainted outside ${box}`,
    );
  });
}

// The page draws through one frame clock of at most 30 frames a second: typing 20 keys a
// second (keys held 20 ms), with the whole monitor shown, may not draw more frames than
// that, counted by the clock itself and by the X server (a burst of rectangles within
// 10 ms is one frame pushed).
const FRAMES_PER_SECOND = 30;
test("typing 20 keys a second draws at most 30 frames a second", async () => {
  await hideOnly([]);
  await settled();
  const before = await app.evaluate("main", `({ frames: window.__SONITAP_FRAMES__, at: performance.now() })`);
  const mark = damage.mark();
  await xdotool(desktop, "type", "--delay", "50", "asdfghjklqwertyuiopzxcvbnmasdfghjklqwer");
  const after = await app.evaluate("main", `({ frames: window.__SONITAP_FRAMES__, at: performance.now() })`);
  const rects = damage.since(mark);
  const seconds = (after.at - before.at) / 1000;
  const allowed = Math.ceil(seconds * FRAMES_PER_SECOND) + 1;
  assert.ok(after.frames - before.frames > 0, "the clock drew the presses");
  assert.ok(after.frames - before.frames <= allowed, `${after.frames - before.frames} clock frames in ${seconds.toFixed(2)} s`);
  let pushed = 0;
  let last = -Infinity;
  for (const { t } of rects) {
    if (t - last > 10) pushed++;
    last = t;
  }
  assert.ok(pushed <= allowed, `${pushed} frames pushed in ${seconds.toFixed(2)} s`);
});

// The stripes as first drawn: a repeating gradient, evaluated per pixel wherever the page
// repaints. Only the decorative layers are shown, nothing moving.
const STRIPED_GRADIENT =
  ".scanlines::before { background: repeating-linear-gradient(180deg, transparent 0, transparent 2px, rgba(0,0,0,.08) 0, rgba(0,0,0,.08) 4px) !important; }";
const LAYERS_ONLY =
  ".title-bar, .main-content { visibility: hidden !important; } *, *::before, *::after { animation: none !important; transition: none !important; }";
const addStyle = (css) =>
  app.evaluate(
    "main",
    `(async () => { const style = document.createElement("style"); style.className = "added-for-test"; style.textContent = ${JSON.stringify(css)}; document.head.append(style);
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))); return getComputedStyle(document.querySelector(".main-frame"), "::before").backgroundImage; })()`,
  );

test("the scanlines drawn from a tile are the striped gradient, pixel for pixel", async (t) => {
  await hideOnly([]);
  const folder = mkdtempSync(join(tmpdir(), "sonitap-scanlines-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  const shot = async (name) => {
    const path = join(folder, `${name}.png`);
    await sleep(300);
    const { code, stderr } = await desktop.run("import", ["-window", String(main), path]);
    assert.equal(code, 0, stderr);
    return path;
  };
  assert.match(await addStyle(LAYERS_ONLY), /^linear-gradient/);
  const tiled = await shot("tiled");
  assert.match(await addStyle(STRIPED_GRADIENT), /^repeating-linear-gradient/);
  const striped = await shot("striped");
  const { stderr } = await desktop.run("compare", ["-metric", "AE", tiled, striped, "null:"]);
  assert.equal(stderr.trim(), "0", "pixels that differ");
});

// The ripple as first drawn: the layer itself scaled from 0.5 to 3 with the key's radius,
// smoothly. The page shows it in steps on its frame clock (the data-step looks of
// styles/animations.css), each the smooth ripple at a moment (0, 1, 2, 3, 5, 7 and 9
// thirtieths of a second): at those moments both must agree. How many pixels may differ by
// more than 5 levels: while it grows inside the key (the first steps) the smoothed edge of
// the growing shape, at most the key's outline; once it fills the key, a few corner pixels
// of the key's rounding.
const SCALED_RIPPLE =
  "@keyframes ripple-scaled { from { transform: scale(0.5); opacity: 1; } to { transform: scale(3); opacity: 0; } }" +
  " .key-ripple { visibility: visible !important; animation: ripple-scaled 0.35s ease-out forwards !important; border-radius: 4px !important; }";
const RIPPLE_STEPS = [
  { step: 0, ms: 0, edge: 140 },
  { step: 1, ms: 33.4, edge: 140 },
  { step: 2, ms: 66.7, edge: 140 },
  { step: 3, ms: 100.1, edge: 8 },
  { step: 4, ms: 166.7, edge: 8 },
  { step: 6, ms: 300.1, edge: 8 },
];
const differing = async (a, b, fuzz) => Number((await desktop.run("compare", ["-metric", "AE", "-fuzz", fuzz, a, b, "null:"])).stderr.trim());

test("each step of the ripple is the scaled ripple at its moment", async (t) => {
  await hideOnly([]);
  await app.evaluate("main", `(document.querySelectorAll("style.added-for-test").forEach((style) => style.remove()), true)`);
  const folder = mkdtempSync(join(tmpdir(), "sonitap-ripple-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  await xdotool(desktop, "keydown", "j");
  t.after(() => xdotool(desktop, "keyup", "j"));
  // Held past its ripple, the key shows one step (or the smooth ripple paused at a moment),
  // and the key with two pixels around it is cut out of the window.
  const shotOf = async (name, show) => {
    const box = await app.evaluate(
      "main",
      `(async () => {
        const key = document.querySelector('.vkey[data-code="KeyJ"][data-held]');
        const ripple = key?.querySelector(".vkey-ripple");
        if (!ripple) return null;
        ${show}
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        const r = key.getBoundingClientRect();
        return { x: Math.floor(r.left) - 2, y: Math.floor(r.top) - 2, width: Math.ceil(r.width) + 4, height: Math.ceil(r.height) + 4 };
      })()`,
    );
    assert.ok(box, "the held key has its ripple");
    const path = join(folder, `${name}.png`);
    await sleep(200);
    const { code, stderr } = await desktop.run("import", ["-window", String(main), "-crop", `${box.width}x${box.height}+${box.x}+${box.y}`, path]);
    assert.equal(code, 0, stderr);
    return path;
  };
  await waitFor(() => app.evaluate("main", `!!document.querySelector('.vkey[data-code="KeyJ"][data-held]')`), 10_000);
  await sleep(500);
  await addStyle(SCALED_RIPPLE);
  for (const { step, ms, edge } of RIPPLE_STEPS) {
    const stepped = await shotOf(`step-${step}`, `ripple.classList.remove("key-ripple"); ripple.dataset.step = "${step}";`);
    const scaled = await shotOf(
      `scaled-${ms}`,
      `delete ripple.dataset.step; ripple.classList.add("key-ripple");
       for (const animation of ripple.getAnimations()) { animation.pause(); animation.currentTime = ${ms}; }`,
    );
    assert.equal(await differing(stepped, scaled, "10%"), 0, `step ${step}: pixels that differ by more than 10 %`);
    const beyondFiveLevels = await differing(stepped, scaled, "2%");
    assert.ok(beyondFiveLevels <= edge, `step ${step}: ${beyondFiveLevels} pixels differ by more than 2 %`);
  }
  await app.evaluate("main", `(() => { const r = document.querySelector('.vkey[data-code="KeyJ"] .vkey-ripple'); delete r.dataset.step; r.classList.remove("key-ripple"); return true; })()`);
});
