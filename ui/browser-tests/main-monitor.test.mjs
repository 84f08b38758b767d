// The monitor tab against the built page: keys light while held, the activity
// log keeps at most 100 rows, the sound card and volume write the audio settings.
// Leaves a screenshot of the monitor in a known state in artifacts/.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { sharedServerAndBrowser } from './harness.mjs';

const WAIT = { timeout: 20_000 };
const BUILD = process.env.SONITAP_UI_OUT ? { root: process.env.SONITAP_UI_OUT } : {};
const ARTIFACTS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../artifacts');

const suite = sharedServerAndBrowser(BUILD);

async function openMonitor(storage = {}) {
  const context = await suite.browser.newContext({ viewport: { width: 1200, height: 800 } });
  if (Object.keys(storage).length) {
    await context.addInitScript((entries) => {
      if (!sessionStorage.getItem('seeded')) {
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, JSON.stringify(value));
        sessionStorage.setItem('seeded', '1');
      }
    }, storage);
  }
  const page = await context.newPage();
  await page.goto(`${suite.server.url}/`);
  await page.waitForSelector('[data-testid="main-interface"][data-booted]', WAIT);
  await page.waitForSelector('[data-testid="monitor-panel"]', WAIT);
  return { context, page };
}

/** The look of one visualizer key: while held, its held face's, shown over it. */
const keyLook = (page, code) =>
  page.$eval(`.vkey[data-code="${code}"]`, (el) => {
    const held = el.hasAttribute('data-held');
    const face = el.querySelector('.vkey-face');
    const shown = held ? face : el;
    const style = getComputedStyle(shown);
    const legends = held ? face : el.querySelector('.vkey-rest');
    // The shifted legend in the corner, as far as it shows (Shift hides it, keeping its element).
    const corner = legends.querySelector('.vkey-secondary');
    const legend = legends.querySelector('.vkey-legend');
    return {
      held,
      faceShown: getComputedStyle(face).visibility === 'visible',
      border: style.borderTopColor,
      shadow: style.boxShadow,
      transform: style.transform,
      legend: legend?.textContent ?? '',
      secondary: corner && getComputedStyle(corner).visibility !== 'hidden' ? corner.textContent : null,
      legendColor: legend ? getComputedStyle(legend).color : null,
      width: getComputedStyle(el).width,
    };
  });

const waitHeld = (page, code, held) =>
  page.waitForFunction(
    ([c, h]) => document.querySelector(`.vkey[data-code="${c}"]`)?.hasAttribute('data-held') === h,
    [code, held],
    WAIT,
  );

describe('keyboard visualizer', () => {
  test('a held key lights in its category colour and goes dark on release', async () => {
    const { context, page } = await openMonitor();
    assert.equal(await page.$$eval('.vkey', (keys) => keys.length), 104);
    const idle = await keyLook(page, 'KeyA');
    assert.equal(idle.border, 'rgb(26, 26, 78)');
    // The identity while idle, so that a press only changes the transform's value.
    assert.equal(idle.transform, 'matrix(1, 0, 0, 1, 0, 0)');
    await page.$eval('.vkey[data-code="KeyA"] .vkey-ripple', (ripple) => {
      window.__restingRipple = ripple;
      // Its steps come and go within 0.35 s, quicker than a busy machine answers: recorded as they come.
      window.__rippleSteps = [];
      new MutationObserver(() => ripple.dataset.step && window.__rippleSteps.push(ripple.dataset.step)).observe(ripple, { attributes: true });
    });
    assert.equal(idle.width, '34px');
    assert.equal((await keyLook(page, 'Backspace')).width, '70px');

    await page.keyboard.down('a');
    await waitHeld(page, 'KeyA', true);
    const held = await keyLook(page, 'KeyA');
    assert.equal(held.border, 'rgba(0, 245, 255, 0.6)');
    assert.match(held.shadow, /^rgba\(0, 245, 255, 0\.7\d*\) 0px 0px 13px 0px, rgba\(0, 245, 255, 0\.13\d*\) 0px 0px 8px 0px inset$/);
    assert.equal(held.faceShown, true);
    assert.notEqual(held.transform, 'none');
    assert.equal(held.legendColor, 'rgb(0, 245, 255)');
    await page.waitForFunction(() => window.__rippleSteps.length > 0, null, WAIT);
    assert.equal(await page.evaluate(() => window.__rippleSteps[0]), '0');

    // Held for a while it stays lit; released, it returns to its idle border.
    await page.waitForTimeout(600);
    assert.equal((await keyLook(page, 'KeyA')).held, true);
    await page.keyboard.up('a');
    await waitHeld(page, 'KeyA', false);
    await page.waitForFunction(
      () => getComputedStyle(document.querySelector('.vkey[data-code="KeyA"]')).borderTopColor === 'rgb(26, 26, 78)',
      null,
      WAIT,
    );
    assert.equal((await keyLook(page, 'KeyA')).faceShown, false);
    assert.equal(await page.$$eval('.vkey[data-code="KeyA"] .vkey-ripple[data-step]', (r) => r.length), 0);
    // The ripple's element stayed through the press: only its steps came and went.
    assert.equal(await page.$eval('.vkey[data-code="KeyA"] .vkey-ripple', (ripple) => ripple === window.__restingRipple), true);
    await context.close();
  });

  test('shift legends, uncategorised keys and both shifts light independently', async () => {
    const { context, page } = await openMonitor({ 'brimtone-visual': { theme: 'rakta', categoryColors: { alpha: '#ff1111', modifier: '#dd0000' } } });
    assert.deepEqual(
      [(await keyLook(page, 'Digit1')).legend, (await keyLook(page, 'Digit1')).secondary],
      ['1', '!'],
    );
    await page.keyboard.down('ShiftLeft');
    await page.keyboard.down('ShiftRight');
    await page.keyboard.down('Insert');
    await waitHeld(page, 'Insert', true);
    await waitHeld(page, 'ShiftRight', true);
    const digit = await keyLook(page, 'Digit1');
    assert.deepEqual([digit.legend, digit.secondary], ['!', null]);
    assert.equal((await keyLook(page, 'KeyA')).legend, 'A');
    assert.equal((await keyLook(page, 'Insert')).border, 'rgba(0, 245, 255, 0.6)');
    for (const code of ['ShiftLeft', 'ShiftRight']) {
      const shift = await keyLook(page, code);
      assert.deepEqual([shift.held, shift.legend, shift.border], [true, 'SHIFT', 'rgba(221, 0, 0, 0.6)']);
    }
    await page.keyboard.up('ShiftLeft');
    await waitHeld(page, 'ShiftLeft', false);
    assert.equal((await keyLook(page, 'ShiftRight')).held, true);
    await context.close();
  });
});

describe('activity monitor', () => {
  test('the log shows the newest 100 presses with fading rows', async () => {
    const { context, page } = await openMonitor();
    assert.equal(await page.textContent('.log-empty'), 'Press any key...');
    const letters = 'abcdefghijklmnopqrstuvwxyz';
    for (let i = 0; i < 105; i++) await page.keyboard.press(letters[i % 26]);
    await page.waitForFunction(
      () => document.querySelector('[data-testid="stat-keystrokes"] .stat-value')?.textContent === '105',
      null,
      WAIT,
    );
    await page.waitForFunction(
      () => document.querySelector('.log-row .log-label')?.textContent === 'A' && document.querySelector('.log-list')?.dataset.entries === '100',
      null,
      WAIT,
    );
    // Only the rows in view exist; each sits at its index × 25 px.
    const shownRows = () =>
      page.$$eval('.log-row', (els) =>
        Object.fromEntries(
          els.map((el) => [
            Math.round(parseFloat(el.style.top) / 25),
            {
              label: el.querySelector('.log-label').textContent,
              category: el.querySelector('.log-category')?.textContent,
              opacity: Number(getComputedStyle(el).opacity),
            },
          ]),
        ),
      );
    const top = await shownRows();
    assert.ok(Object.keys(top).length < 100, 'rows out of view are not drawn');
    // Press 105 was "a" (index 104); the oldest kept is press 6, "f".
    assert.equal(top[0].label, letters[104 % 26].toUpperCase());
    assert.equal(top[0].category, 'alpha');
    assert.deepEqual([top[0].opacity, top[10].opacity, top[23].opacity], [1, 0.7, 0.31]);
    await page.$eval('.log-body', (el) => el.scrollTo(0, el.scrollHeight));
    await page.waitForFunction(() => document.querySelectorAll('.log-row').length > 0 && [...document.querySelectorAll('.log-row')].some((el) => parseFloat(el.style.top) === 99 * 25), null, WAIT);
    const bottom = await shownRows();
    assert.equal(bottom[99].label, letters[5].toUpperCase());
    assert.deepEqual([bottom[80].opacity, bottom[99].opacity], [0.3, 0.3]);
    assert.equal(bottom[100], undefined);
    assert.equal(await page.textContent('[data-testid="last-key-label"]'), 'A');
    assert.equal(await page.textContent('.last-key-badge'), 'ALPHABETIC (A–Z)');
    await context.close();
  });

  test('the sound card and the volume slider write the audio settings', async () => {
    const { context, page } = await openMonitor();
    const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('brimtone-settings') ?? '{}'));
    const sound = '[data-testid="stat-sound"]';
    assert.equal(await page.textContent(`${sound} .stat-value`), 'ON');

    await page.click(sound);
    await page.waitForFunction((s) => document.querySelector(`${s} .stat-value`).textContent === 'OFF', sound, WAIT);
    assert.equal((await stored()).enabled, false);
    assert.equal(await page.$eval(sound, (el) => getComputedStyle(el).color), 'rgb(255, 0, 68)');

    // Keys still count and light with the sound off.
    await page.keyboard.down('Delete');
    await waitHeld(page, 'Delete', true);
    await page.keyboard.up('Delete');
    await page.waitForFunction(() => document.querySelector('[data-testid="last-key-label"]').textContent === 'DEL', null, WAIT);
    assert.equal(await page.$('.last-key-badge'), null);

    await page.click(sound);
    await page.waitForFunction((s) => document.querySelector(`${s} .stat-value`).textContent === 'ON', sound, WAIT);
    assert.equal((await stored()).enabled, true);

    await page.$eval('.volume-control input', (input) => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, '0.35');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await page.waitForFunction(() => document.querySelector('.volume-value').textContent === '35%', null, WAIT);
    assert.equal((await stored()).volume, 0.35);
    await context.close();
  });

  test('screenshot of the monitor in a known state', async () => {
    const { context, page } = await openMonitor();
    for (const key of ['s', 'o', 'n', 'i', 't', 'a', 'p', 'Space', 'Digit7', 'Enter', 'Backspace', 'Escape', 'ArrowLeft', 'F6', 'Numpad4', 'Slash']) {
      await page.keyboard.press(key);
    }
    await page.keyboard.down('ShiftLeft');
    await page.keyboard.down('j');
    await page.keyboard.down('k');
    await waitHeld(page, 'KeyK', true);
    await page.waitForFunction(() => document.querySelector('.log-list')?.dataset.entries === '19', null, WAIT);
    // Let the ripples finish so the picture shows the resting held look.
    await page.waitForTimeout(500);
    await mkdir(ARTIFACTS, { recursive: true });
    await page.screenshot({ path: path.join(ARTIFACTS, 'monitor.png') });
    await context.close();
  });
});
