// The main interface frame against the built page: boot sequence, tab switching,
// background layers following the theme, and two pages of one origin in step.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedServerAndBrowser } from './harness.mjs';

const WAIT = { timeout: 20_000 };
const BUILD = process.env.SONITAP_UI_OUT ? { root: process.env.SONITAP_UI_OUT } : {};

const suite = sharedServerAndBrowser(BUILD);

async function openMain(context) {
  const page = await context.newPage();
  await page.goto(`${suite.server.url}/`);
  await page.waitForSelector('[data-testid="main-interface"][data-booted]', WAIT);
  return page;
}

/** Colours of the three orbs, or [] when the orb layer is off. */
const orbColors = (page) =>
  page.$$eval('.bg-orb', (orbs) => orbs.map((orb) => getComputedStyle(orb).color));

describe('main interface frame', () => {
  test('boots hidden, then fades in and stays visible', async () => {
    const context = await suite.browser.newContext({ viewport: { width: 1200, height: 800 } });
    const page = await context.newPage();
    // Record the frame's classes from its first appearance on.
    await page.addInitScript(() => {
      window.__frameStates = [];
      new MutationObserver(() => {
        const frame = document.querySelector('[data-testid="main-interface"]');
        if (!frame) return;
        const state = frame.classList.contains('boot-in') ? 'boot-in' : frame.classList.contains('is-waiting') ? 'waiting' : 'other';
        if (window.__frameStates.at(-1) !== state) window.__frameStates.push(state);
      }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
    });
    await page.goto(`${suite.server.url}/`);
    await page.waitForFunction(() => {
      const frame = document.querySelector('[data-testid="main-interface"]');
      return frame && getComputedStyle(frame).opacity === '1' && frame.classList.contains('boot-in');
    }, null, WAIT);
    assert.deepEqual(await page.evaluate(() => window.__frameStates), ['waiting', 'boot-in']);
    assert.equal(await page.title(), 'Brimtone — Cyberpunk Keyboard Sound Engine');

    // Title bar: no window buttons without a host, drag region on the bar.
    const bar = await page.$eval('.title-bar', (el) => ({
      height: el.getBoundingClientRect().height,
      text: el.textContent,
      buttons: el.querySelectorAll('button').length,
    }));
    assert.deepEqual(bar, { height: 40, text: 'SONITAPv1.0.0ONLINE', buttons: 0 });
    const icon = await page.$eval('.title-icon', (img) => img.complete && img.naturalWidth > 0);
    assert.equal(icon, true, 'the program icon loads');
    await context.close();
  });

  test('window buttons appear with a host and do not drag the window', async () => {
    const context = await suite.browser.newContext({ viewport: { width: 1200, height: 800 } });
    await context.addInitScript(() => {
      window.__SONITAP__ = {
        invoke: () => Promise.resolve(null),
        listen: () => Promise.resolve(1),
        unlisten() {},
        emit: () => Promise.resolve(),
      };
    });
    const page = await openMain(context);
    const regions = await page.$$eval('.title-bar, .window-button', (els) =>
      els.map((el) => getComputedStyle(el).getPropertyValue('-webkit-app-region') || getComputedStyle(el).getPropertyValue('app-region')),
    );
    assert.deepEqual(regions, ['drag', 'no-drag', 'no-drag', 'no-drag']);
    await context.close();
  });

  test('tabs switch panels; the monitor comes back with a new session and log', async () => {
    const context = await suite.browser.newContext({ viewport: { width: 1200, height: 800 } });
    const page = await openMain(context);
    const active = () => page.$eval('.tab-button.is-active', (el) => el.getAttribute('title'));
    assert.equal(await active(), 'MONITOR');
    assert.equal(
      await page.$eval('.tab-button.is-active .tab-short', (el) => getComputedStyle(el).color),
      'rgb(0, 245, 255)',
    );

    await page.keyboard.press('q');
    await page.keyboard.down('a');
    await page.waitForSelector('.vkey[data-code="KeyA"][data-held]', WAIT);
    await page.waitForFunction(() => document.querySelector('[data-testid="stat-session"] .stat-value')?.textContent !== '00:00:00', null, WAIT);

    for (const [title, panel] of [['VISUAL', 'visual'], ['PROFILES', 'profiles'], ['SETTINGS', 'settings']]) {
      await page.click(`.tab-button[title="${title}"]`);
      await page.waitForSelector(`.main-panel[data-panel="${panel}"]`, WAIT);
      assert.equal(await active(), title);
      assert.equal(await page.isVisible('[data-testid="monitor-panel"]'), false);
    }
    // Counted while another tab is open, not logged; the key held on leaving goes up meanwhile.
    await page.keyboard.up('a');
    await page.keyboard.press('w');
    // The figures are published in the next frame.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

    // Back on the monitor, read in the first frame it is drawn in: the session starts from
    // zero, the log holds only the last press and no key is lit.
    const shown = await page.evaluate(
      () =>
        new Promise((resolve) => {
          document.querySelector('.tab-button[title="MONITOR"]').click();
          requestAnimationFrame(() =>
            resolve({
              session: document.querySelector('[data-testid="stat-session"] .stat-value').textContent,
              keystrokes: document.querySelector('[data-testid="stat-keystrokes"] .stat-value').textContent,
              lastKey: document.querySelector('[data-testid="last-key-label"]').textContent,
              log: [...document.querySelectorAll('.log-row .log-label')].map((el) => el.textContent),
              held: document.querySelectorAll('.vkey[data-held]').length,
            }),
          );
        }),
    );
    assert.deepEqual(shown, { session: '00:00:00', keystrokes: '3', lastKey: 'W', log: ['W'], held: 0 });
    await context.close();
  });
});

describe('visual settings across pages', () => {
  test('a theme chosen in one page reaches the other page and the orbs', async () => {
    const context = await suite.browser.newContext({ viewport: { width: 1200, height: 800 } });
    const main = await openMain(context);
    const other = await openMain(context);
    assert.deepEqual(await orbColors(main), ['rgb(0, 245, 255)', 'rgb(0, 221, 232)', 'rgb(0, 255, 255)']);
    assert.equal(await main.$$eval('.bg-orb', (orbs) => orbs.map((o) => getComputedStyle(o).opacity).join()), '0.05,0.05,0.04');

    await other.click('.tab-button[title="VISUAL"]');
    await other.getByRole('radio', { name: /Rakta/ }).click();

    await main.waitForFunction(() => document.querySelector('.bg-orb')?.style.color.includes('255, 17, 17'), null, WAIT);
    assert.deepEqual(await orbColors(main), ['rgb(255, 17, 17)', 'rgb(238, 0, 0)', 'rgb(255, 68, 68)']);
    // Rakta turns the grid and scanlines off; the vignette stays.
    const layers = await main.$eval('[data-testid="main-interface"]', (frame) => ({
      grid: !!frame.querySelector('[data-layer="grid"]'),
      scanlines: frame.classList.contains('scanlines'),
      stripes: getComputedStyle(frame, '::before').backgroundImage,
      vignette: getComputedStyle(frame, '::after').backgroundImage.startsWith('radial-gradient'),
    }));
    assert.deepEqual(layers, { grid: false, scanlines: false, stripes: 'none', vignette: true });

    // A reset written elsewhere brings the default look back.
    await other.evaluate(() => localStorage.removeItem('brimtone-visual'));
    await main.waitForFunction(() => document.querySelector('[data-layer="grid"]'), null, WAIT);
    assert.deepEqual(await orbColors(main), ['rgb(0, 245, 255)', 'rgb(0, 221, 232)', 'rgb(0, 255, 255)']);
    await context.close();
  });
});
