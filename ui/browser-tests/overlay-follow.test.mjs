// The mini keyboard overlay page beside the main page, two pages of one origin as
// in the desktop program: it follows visual changes made in the main page, lights
// the keys the host reports, and places itself beside the host-reported pointer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedServerAndBrowser } from './harness.mjs';
import { installStandInHost } from './standInHost.mjs';

const WAIT = { timeout: 20_000 };
const OVERLAY_SIZE = { width: 800, height: 600 };

const suite = sharedServerAndBrowser();

async function openPair(t) {
  const context = await suite.browser.newContext({ viewport: { width: 1200, height: 800 } });
  t.after(() => context.close());
  await context.addInitScript(installStandInHost);
  const errors = [];
  const main = await context.newPage();
  main.on('pageerror', (error) => errors.push(`main: ${error.message}`));
  await main.goto(`${suite.server.url}/index.html`);
  await main.getByRole('button', { name: 'VISUAL', exact: true }).click(WAIT);
  const overlay = await context.newPage();
  overlay.on('pageerror', (error) => errors.push(`overlay: ${error.message}`));
  await overlay.setViewportSize(OVERLAY_SIZE);
  await overlay.goto(`${suite.server.url}/index.html?overlay=mini-keyboard`);
  await overlay.locator('[data-testid="overlay-page"]').waitFor({ state: 'attached', ...WAIT });
  t.after(() => assert.deepEqual(errors, [], 'no page errors'));
  return { main, overlay };
}

const hostEmit = (page, event, payload) => page.evaluate(([e, p]) => window.__hostEmit(e, p), [event, payload]);
const keyEvent = (page, type, code) => hostEmit(page, 'global-key', { type, code, keycode: -1, rawcode: -1 });
const moveTo = (page, x, y) => hostEmit(page, 'global-mouse', { type: 'mousemove', x, y });
const miniKey = (overlay, code) => overlay.locator(`.mini-key[data-code="${code}"]`);

async function keyboardBox(overlay) {
  return overlay.locator('[data-testid="mini-keyboard"]').evaluate((el) => ({ left: el.offsetLeft, top: el.offsetTop }));
}

async function waitForBox(overlay, expected) {
  await overlay.waitForFunction(
    ([left, top]) => {
      const el = document.querySelector('[data-testid="mini-keyboard"]');
      return el && el.offsetLeft === left && el.offsetTop === top;
    },
    [expected.left, expected.top],
    WAIT,
  );
}

test('the overlay stays empty and transparent until the main page turns the mini keyboard on', async (t) => {
  const { main, overlay } = await openPair(t);
  assert.equal(await overlay.locator('[data-testid="mini-keyboard"]').count(), 0);
  const backgrounds = await overlay.evaluate(() => [getComputedStyle(document.documentElement).backgroundColor, getComputedStyle(document.body).backgroundColor]);
  assert.deepEqual(backgrounds, ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);

  await main.getByRole('switch', { name: 'Floating Mini Keyboard' }).click();
  await overlay.locator('[data-testid="mini-keyboard"]').waitFor(WAIT);
  // Before any pointer movement it rests at the top-left margin.
  assert.deepEqual(await keyboardBox(overlay), { left: 20, top: 20 });
  assert.equal(await overlay.locator('.mini-keyboard-row').count(), 5);
  assert.equal(await overlay.locator('.mini-key').count(), 14 + 14 + 13 + 12 + 8);
  assert.equal(await miniKey(overlay, 'Space').evaluate((el) => el.getBoundingClientRect().width), 8 * 5.5 + 4.5);
});

test('held keys light in the theme colour chosen in the main page and go dark on release', async (t) => {
  const { main, overlay } = await openPair(t);
  await main.getByRole('switch', { name: 'Floating Mini Keyboard' }).click();
  await main.getByRole('button', { name: /^Rakta/ }).click();
  await overlay.waitForFunction(
    () => getComputedStyle(document.querySelector('[data-testid="mini-keyboard"]') ?? document.body).backgroundColor === 'rgba(26, 0, 0, 0.8)',
    null,
    WAIT,
  );

  await keyEvent(overlay, 'keydown', 'KeyA');
  await keyEvent(overlay, 'keydown', 'F5'); // tracked, but not part of the mini layout
  await miniKey(overlay, 'KeyA').and(overlay.locator('[data-held]')).waitFor(WAIT);
  assert.equal(await overlay.locator('.mini-key[data-held]').count(), 1);
  const lit = await miniKey(overlay, 'KeyA').evaluate((el) => getComputedStyle(el).boxShadow);
  assert.match(lit, /rgb\(255, 17, 17\) 0px 0px 6px/); // rakta alpha, 8 × 0.7 → 6 px

  await keyEvent(overlay, 'keyup', 'KeyA');
  await overlay.locator('.mini-key[data-held]').waitFor({ state: 'detached', ...WAIT });
});

test('mini keys follow shape and glow settings; an unusable colour text falls back to cyan', async (t) => {
  const { main, overlay } = await openPair(t);
  await main.getByRole('switch', { name: 'Floating Mini Keyboard' }).click();
  await main.getByRole('combobox', { name: 'Key Shape' }).selectOption('pill');
  await main.getByRole('combobox', { name: 'Glow Style' }).selectOption('none');
  await main.getByRole('textbox', { name: 'Alpha Keys', exact: true }).fill('#12');
  await overlay.waitForFunction(() => document.querySelector('.mini-key')?.style.borderRadius === '99px', null, WAIT);

  await keyEvent(overlay, 'keydown', 'KeyQ');
  await miniKey(overlay, 'KeyQ').and(overlay.locator('[data-held]')).waitFor(WAIT);
  const look = await miniKey(overlay, 'KeyQ').evaluate((el) => getComputedStyle(el).boxShadow);
  // Still glowing with glow style "none", in the fallback colour.
  assert.match(look, /rgb\(0, 245, 255\) 0px 0px 6px/);
});

test('turning the mini keyboard off and on again forgets held keys', async (t) => {
  const { main, overlay } = await openPair(t);
  const mini = main.getByRole('switch', { name: 'Floating Mini Keyboard' });
  await mini.click();
  await keyEvent(overlay, 'keydown', 'ShiftLeft');
  await miniKey(overlay, 'ShiftLeft').and(overlay.locator('[data-held]')).waitFor(WAIT);
  await mini.click();
  await overlay.locator('[data-testid="mini-keyboard"]').waitFor({ state: 'detached', ...WAIT });
  await mini.click();
  await overlay.locator('[data-testid="mini-keyboard"]').waitFor(WAIT);
  assert.equal(await overlay.locator('.mini-key[data-held]').count(), 0);
});

test('the keyboard sits beside the pointer and stays inside the window near the edges', async (t) => {
  const { main, overlay } = await openPair(t);
  await main.getByRole('switch', { name: 'Floating Mini Keyboard' }).click();
  await overlay.locator('[data-testid="mini-keyboard"]').waitFor(WAIT);
  const origin = await overlay.evaluate(() => ({ x: window.screenX, y: window.screenY }));
  const { width: W, height: H } = OVERLAY_SIZE;

  const cases = [
    ['open space: below right of the pointer', 300, 200, { left: 324, top: 224 }],
    ['bottom-right corner: above left of the pointer', W - 1, H - 1, { left: W - 1 - 163, top: H - 1 - 84 }],
    ['right edge: flips left', W - 100, 200, { left: W - 100 - 163, top: 224 }],
    ['top-left corner', 0, 0, { left: 24, top: 24 }],
  ];
  for (const [, x, y, expected] of cases) {
    await moveTo(overlay, origin.x + x, origin.y + y);
    await waitForBox(overlay, expected);
  }
  // A move without coordinates and other mouse events leave it where it is.
  await hostEmit(overlay, 'global-mouse', { type: 'mousemove', x: 500 });
  await hostEmit(overlay, 'global-mouse', { type: 'mousedown', button: 1 });
  await moveTo(overlay, origin.x + 300, origin.y + 200);
  await waitForBox(overlay, { left: 324, top: 224 });
  const box = await overlay.locator('[data-testid="mini-keyboard"]').boundingBox();
  assert.ok(box.x >= 20 && box.y >= 20);
});

test('in a window narrower than the keyboard and its margins the left edge is 20 px', async (t) => {
  const { main, overlay } = await openPair(t);
  await overlay.setViewportSize({ width: 170, height: 400 });
  await main.getByRole('switch', { name: 'Floating Mini Keyboard' }).click();
  await overlay.locator('[data-testid="mini-keyboard"]').waitFor(WAIT);
  const origin = await overlay.evaluate(() => ({ x: window.screenX, y: window.screenY }));
  for (const x of [0, 100, 169]) {
    await moveTo(overlay, origin.x + x, origin.y + 100);
    await waitForBox(overlay, { left: 20, top: 124 });
  }
});
