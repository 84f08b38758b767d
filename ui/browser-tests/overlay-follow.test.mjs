// The mini keyboard overlay page beside the main page, two pages of one origin as
// in the desktop program: it follows visual changes made in the main page, lights
// the keys the host reports, and keeps its panel at a fixed place in its small window
// (the host moves the window beside the pointer; that placement is tested on the host).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedServerAndBrowser } from './harness.mjs';
import { installStandInHost } from './standInHost.mjs';

const WAIT = { timeout: 20_000 };
// The host's overlay window: the panel (139 × 60 nominal) and 56 px around it.
const OVERLAY_SIZE = { width: 251, height: 172 };
const INSET = { left: 56, top: 56 };

const suite = sharedServerAndBrowser();

async function openPair(t) {
  const context = await suite.browser.newContext({ viewport: { width: 1200, height: 800 } });
  t.after(() => context.close());
  await context.addInitScript(installStandInHost);
  const errors = [];
  const main = await context.newPage();
  main.on('pageerror', (error) => errors.push(`main: ${error.message}`));
  await main.goto(`${suite.server.url}/index.html`);
  await main.getByRole('tab', { name: 'VISUAL', exact: true }).click(WAIT);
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

test('the overlay stays empty and transparent until the main page turns the mini keyboard on', async (t) => {
  const { main, overlay } = await openPair(t);
  assert.equal(await overlay.locator('[data-testid="mini-keyboard"]').count(), 0);
  const backgrounds = await overlay.evaluate(() => [getComputedStyle(document.documentElement).backgroundColor, getComputedStyle(document.body).backgroundColor]);
  assert.deepEqual(backgrounds, ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);

  await main.getByRole('switch', { name: 'Floating Mini Keyboard' }).click();
  await overlay.locator('[data-testid="mini-keyboard"]').waitFor(WAIT);
  assert.deepEqual(await keyboardBox(overlay), INSET);
  assert.equal(await overlay.locator('.mini-keyboard-row').count(), 5);
  assert.equal(await overlay.locator('.mini-key').count(), 14 + 14 + 13 + 12 + 8);
  assert.equal(await miniKey(overlay, 'Space').evaluate((el) => el.getBoundingClientRect().width), 8 * 5.5 + 4.5);
});

test('held keys light in the theme colour chosen in the main page and go dark on release', async (t) => {
  const { main, overlay } = await openPair(t);
  await main.getByRole('switch', { name: 'Floating Mini Keyboard' }).click();
  await main.getByRole('radio', { name: /^Rakta/ }).click();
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

test('the panel stays at its place in the window whatever the pointer does, its shadow inside the window', async (t) => {
  const { main, overlay } = await openPair(t);
  await main.getByRole('switch', { name: 'Floating Mini Keyboard' }).click();
  await overlay.locator('[data-testid="mini-keyboard"]').waitFor(WAIT);
  for (const [x, y] of [[300, 200], [0, 0], [5000, 5000]]) await moveTo(overlay, x, y);
  await hostEmit(overlay, 'global-mouse', { type: 'mousedown', button: 1 });
  await keyEvent(overlay, 'keydown', 'KeyA');
  await miniKey(overlay, 'KeyA').and(overlay.locator('[data-held]')).waitFor(WAIT);
  assert.deepEqual(await keyboardBox(overlay), INSET);
  const box = await overlay.locator('[data-testid="mini-keyboard"]').boundingBox();
  // Its shadow (32 px blur fading over 48 px, 6 px down) ends inside the window, so it is never cut off.
  assert.ok(box.x + box.width + 48 <= OVERLAY_SIZE.width, `panel ${box.x}+${box.width} and shadow fit the width`);
  assert.ok(box.y + box.height + 6 + 48 <= OVERLAY_SIZE.height, `panel ${box.y}+${box.height} and shadow fit the height`);
});
