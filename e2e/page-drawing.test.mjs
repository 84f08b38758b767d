// How cheaply the main window's page draws, in the real web view.
//
// What one change repaints. The page is laid out so that no content change moves or
// resizes anything else: a tick of the SESSION clock repaints the clock's value, and a
// single key press the pressed key, the counters, the last-key bar and the log, and
// nothing of the rest of the window. Read from the X server's DAMAGE extension: every
// rectangle the web view pushes to the window must lie within one of the boxes that
// change (each grown by what its glow reaches), and something must have been drawn.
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

const LONG = 120_000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Boxes that may repaint, as selectors with the margin their glow and shadow reach. The
// status dot pulses while the window has the focus; the clock and KEYS/MIN tick meanwhile.
const STATUS_DOT = [".title-status-dot", 8];
const CLOCKS = [
  ['[data-testid="stat-session"] .stat-value', 0],
  ['[data-testid="stat-kpm"] .stat-value', 0],
];
const PRESS = [
  ['[data-testid="stat-keystrokes"] .stat-value', 0],
  ['[data-testid="last-key-bar"]', 2],
  [".log-body", 0],
];
const keyBox = (code) => [`.vkey[data-code="${code}"]`, 16];

// One row per change: what is done, for how long the repaints are collected, and which
// boxes may repaint meanwhile.
const CHANGES = [
  { name: "a tick of the SESSION clock", act: async () => {}, watchMs: 2_300, boxes: [STATUS_DOT, ...CLOCKS] },
  { name: "the first key press", act: () => xdotool(desktop, "key", "a"), watchMs: 900, boxes: [STATUS_DOT, ...CLOCKS, ...PRESS, keyBox("KeyA")] },
  { name: "a further key press", act: () => xdotool(desktop, "key", "k"), watchMs: 900, boxes: [STATUS_DOT, ...CLOCKS, ...PRESS, keyBox("KeyK")] },
  { name: "a press of a key twice as wide", act: () => xdotool(desktop, "key", "BackSpace"), watchMs: 900, boxes: [STATUS_DOT, ...CLOCKS, ...PRESS, keyBox("Backspace")] },
];

const BOXES_OF = (boxes) => `(() => ${JSON.stringify(boxes)}.map(([selector, margin]) => {
  const el = document.querySelector(selector);
  if (!el) return { selector, missing: true };
  const r = el.getBoundingClientRect();
  return { selector, left: r.left - margin, top: r.top - margin, right: r.right + margin, bottom: r.bottom + margin };
}))()`;

// Device pixels are whole: a box's edge may round outwards by one.
const inside = (rect, box) =>
  rect.x >= Math.floor(box.left) - 1 &&
  rect.y >= Math.floor(box.top) - 1 &&
  rect.x + rect.width <= Math.ceil(box.right) + 1 &&
  rect.y + rect.height <= Math.ceil(box.bottom) + 1;

let desktop, app, main, damage;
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
  await xdotool(desktop, "mousemove", "--sync", 1399, 899);
  await sleep(1_000);
  damage = await watchDamage(desktop, main);
});
after(async () => {
  await damage?.stop();
  await app?.stop();
  await desktop?.stop();
});

test("each change repaints only the boxes that change", async () => {
  for (const change of CHANGES) {
    const boxes = await app.evaluate("main", BOXES_OF(change.boxes));
    assert.deepEqual(boxes.filter((b) => b.missing), [], `${change.name}: every box is on the page`);
    const mark = damage.mark();
    await change.act();
    await sleep(change.watchMs);
    const rects = damage.since(mark);
    assert.ok(rects.length > 0, `${change.name}: something was drawn`);
    const outside = rects.filter((rect) => !boxes.some((box) => inside(rect, box)));
    assert.deepEqual(
      outside.map(({ x, y, width, height }) => `${width}x${height}+${x}+${y}`),
      [],
      `${change.name}: repainted outside ${boxes.map((b) => `${b.selector} ${Math.round(b.right - b.left)}x${Math.round(b.bottom - b.top)}+${Math.round(b.left)}+${Math.round(b.top)}`).join(", ")}`,
    );
  }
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
    `(async () => { const style = document.createElement("style"); style.textContent = ${JSON.stringify(css)}; document.head.append(style);
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))); return getComputedStyle(document.querySelector(".main-frame"), "::before").backgroundImage; })()`,
  );

test("the scanlines drawn from a tile are the striped gradient, pixel for pixel", async (t) => {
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
