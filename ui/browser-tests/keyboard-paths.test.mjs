// The main interface without a mouse: the Tab order of every tab, and the keys each kind of
// control answers, as tables checked against the built page with a stand-in host.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedServerAndBrowser } from './harness.mjs';
import { installStandInHost } from './standInHost.mjs';

const WAIT = { timeout: 20_000 };
const suite = sharedServerAndBrowser();

/**
 * Tab order after the open tab, per tab (role and accessible name; a name ending in "…" is a
 * prefix; "css" and a selector where the browser gives no role). The title bar's buttons come
 * before the tab list, which is one stop.
 */
const TAB_ORDER = {
  visualizer: [['switch', 'SOUND'], ['slider', 'Volume'], ['region', 'Activity log']],
  visual: [
    ['radio', 'Rudra…'],
    ['combobox', 'Key Shape'],
    ['combobox', 'Glow Style'],
    ['slider', 'Glow Intensity'],
    ['slider', 'Key Size'],
    ['switch', 'Show Labels'],
    ['switch', 'Floating Mini Keyboard'],
    ['switch', 'Show Ripple'],
    ['switch', 'Reduce Motion'],
    ['switch', 'Background Grid'],
    ['switch', 'Background Orbs'],
    ['switch', 'Scanlines'],
    ['css', '.color-row-picker[aria-label="Key Base Color picker"]'],
    ['textbox', 'Key Base Color'],
  ],
  profiles: [['radio', 'NadaYoga…'], ['button', 'IMPORT PACK']],
  settings: [
    ['switch', 'Keyboard Sounds'],
    ['switch', 'Listen in Other Apps'],
    ['slider', 'Master Volume'],
    ['slider', 'Pitch'],
    ['slider', 'Playback Rate'],
    ['switch', 'Start with Desktop'],
    ['switch', 'Mute Sonitap'],
    ['button', 'Change the mute shortcut, now Ctrl + Alt + M'],
    ['button', 'Turn the mute shortcut off'],
    ['switch', 'Mute in Full Screen'],
    ['button', 'Look for programs again'],
    ['switch', 'Reverb'],
  ],
};

/**
 * Keys and what they do, per control: `keys` are pressed with the control focused, then
 * `expect` names the control that must have the focus and its state.
 */
const KEY_PATHS = [
  { tab: 'visualizer', control: ['tab', 'MONITOR'], keys: ['ArrowDown'], focus: ['tab', 'VISUAL'], state: { 'aria-selected': 'true' } },
  { tab: 'visualizer', control: ['tab', 'MONITOR'], keys: ['ArrowUp'], focus: ['tab', 'SETTINGS'], state: { 'aria-selected': 'true' } },
  { tab: 'visualizer', control: ['tab', 'MONITOR'], keys: ['End', 'Home'], focus: ['tab', 'MONITOR'], state: { 'aria-selected': 'true' } },
  { tab: 'visualizer', control: ['switch', 'SOUND'], keys: ['Space'], focus: ['switch', 'SOUND'], state: { 'aria-checked': 'false' } },
  { tab: 'visualizer', control: ['slider', 'Volume'], keys: ['ArrowLeft'], focus: ['slider', 'Volume'], state: { 'aria-valuetext': '79%' } },
  { tab: 'settings', control: ['switch', 'Reverb'], keys: ['Space'], focus: ['switch', 'Reverb'], state: { 'aria-checked': 'true' } },
  { tab: 'settings', control: ['switch', 'Reverb'], keys: ['Enter'], focus: ['switch', 'Reverb'], state: { 'aria-checked': 'true' } },
  { tab: 'settings', control: ['slider', 'Master Volume'], keys: ['ArrowRight'], focus: ['slider', 'Master Volume'], state: { 'aria-valuetext': '81%' } },
  { tab: 'settings', control: ['slider', 'Master Volume'], keys: ['Home'], focus: ['slider', 'Master Volume'], state: { 'aria-valuetext': '0%' } },
  { tab: 'settings', control: ['slider', 'Pitch'], keys: ['End'], focus: ['slider', 'Pitch'], state: { 'aria-valuetext': '2.00x' } },
  { tab: 'profiles', control: ['radio', 'NadaYoga…'], keys: ['ArrowRight'], focus: ['radio', 'Temple Bell…'], state: { 'aria-checked': 'true', tabindex: '0' } },
  { tab: 'profiles', control: ['radio', 'NadaYoga…'], keys: ['ArrowLeft'], focus: ['radio', 'Sci-Fi…'], state: { 'aria-checked': 'true' } },
  { tab: 'visual', control: ['radio', 'Rudra…'], keys: ['ArrowDown'], focus: ['radio', 'Vana…'], state: { 'aria-checked': 'true' } },
  { tab: 'visual', control: ['radio', 'Rudra…'], keys: ['End'], focus: ['radio', 'Custom…'], state: { 'aria-checked': 'true' } },
  { tab: 'visual', control: ['switch', 'Reduce Motion'], keys: ['Space'], focus: ['switch', 'Reduce Motion'], state: { 'aria-checked': 'true' } },
  { tab: 'visual', control: ['combobox', 'Key Shape'], keys: ['ArrowDown'], focus: ['combobox', 'Key Shape'], state: { value: 'sharp' } },
];

const locate = (page, [role, name]) =>
  role === 'css'
    ? page.locator(name)
    : name.endsWith('…')
    ? page.getByRole(role, { name: new RegExp(`^${name.slice(0, -1)}`) })
    : page.getByRole(role, { name, exact: true });

/** Whether the control has the keyboard focus. */
const focused = (locator) => locator.evaluate((el) => el === document.activeElement);

async function openMain(t, width = 1200) {
  const context = await suite.browser.newContext({ viewport: { width, height: 800 } });
  t.after(() => context.close());
  await context.addInitScript(installStandInHost);
  const page = await context.newPage();
  await page.goto(`${suite.server.url}/index.html`);
  await page.waitForSelector('.main-frame.is-settled', WAIT);
  return page;
}

async function openTab(page, tab) {
  await page.click(`[data-tab="${tab}"]`);
  await page.locator(`[data-tab="${tab}"]`).focus();
}

describe('keyboard paths', () => {
  for (const [tab, order] of Object.entries(TAB_ORDER)) {
    test(`Tab order on "${tab}"`, async (t) => {
      const page = await openMain(t);
      await openTab(page, tab);
      for (const stop of order) {
        await page.keyboard.press('Tab');
        assert.ok(await focused(locate(page, stop)), `Tab reaches ${stop.join(' ')}`);
      }
      // Back to the tab list, then before it the title bar's buttons, last first.
      await openTab(page, tab);
      for (const name of ['Close', 'Maximize', 'Minimize']) {
        await page.keyboard.press('Shift+Tab');
        assert.ok(await focused(locate(page, ['button', name])), `Shift+Tab reaches ${name}`);
      }
    });
  }

  test('keys each control answers', async (t) => {
    for (const path of KEY_PATHS) {
      const page = await openMain(t);
      await openTab(page, path.tab);
      await locate(page, path.control).focus();
      for (const key of path.keys) await page.keyboard.press(key);
      const target = locate(page, path.focus);
      const what = `${path.control.join(' ')} + ${path.keys.join(', ')}`;
      assert.ok(await focused(target), `${what}: focus on ${path.focus.join(' ')}`);
      for (const [attribute, value] of Object.entries(path.state)) {
        const actual = await target.evaluate((el, a) => (a === 'value' ? el.value : el.getAttribute(a)), attribute);
        assert.equal(actual, value, `${what}: ${attribute}`);
      }
      await page.context().close();
    }
  });

  test('the mute shortcut capture lets Tab go on and Escape cancels it', async (t) => {
    const page = await openMain(t);
    await openTab(page, 'settings');
    const capture = locate(page, ['button', 'Change the mute shortcut, now Ctrl + Alt + M']);
    await capture.focus();
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('.mute-shortcut-keys').getAttribute('data-listening'), 'true');
    await page.keyboard.press('Tab');
    assert.ok(await focused(locate(page, ['button', 'Turn the mute shortcut off'])), 'Tab leaves the capture');
    assert.equal(await page.locator('.mute-shortcut-keys').getAttribute('data-listening'), null);

    await capture.focus();
    await page.keyboard.press('Space');
    assert.equal(await page.locator('.mute-shortcut-keys').getAttribute('data-listening'), 'true');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.mute-shortcut-keys').getAttribute('data-listening'), null);
    assert.ok(await focused(capture), 'Escape leaves the focus on the capture button');
    const calls = await page.evaluate(() => window.__hostCalls.filter((c) => c.command === 'set_mute_shortcut').length);
    assert.equal(calls, 1, 'only the start-up push reached the host: no shortcut was recorded');
  });

  test('the focus ring shows on every kind of control in every theme', async (t) => {
    const page = await openMain(t);
    for (const theme of ['rudra', 'vana', 'indralok', 'rakta', 'himavan', 'kesariya', 'custom']) {
      await openTab(page, 'visual');
      await page.click(`[data-theme="${theme}"]`);
      for (const [tab, stops] of Object.entries(TAB_ORDER)) {
        await openTab(page, tab);
        for (const stop of [['tab', { visualizer: 'MONITOR', visual: 'VISUAL', profiles: 'PROFILES', settings: 'SETTINGS' }[tab]], ...stops]) {
          // A key press, as from the keyboard: the tab itself is reached by the arrows.
          if (stop[0] === 'tab') {
            await page.keyboard.press('ArrowDown');
            await page.keyboard.press('ArrowUp');
          } else {
            await page.keyboard.press('Tab');
          }
          // The radio group's stop is the chosen card, whichever the theme made it.
          const control =
            stop[0] === 'radio' ? page.locator('.tab-panel.is-open [role="radio"][tabindex="0"]') : locate(page, stop);
          const ring = await control.evaluate((el) => {
            const style = getComputedStyle(el);
            return `${style.outlineStyle} ${style.outlineWidth} ${style.outlineColor}`;
          });
          assert.equal(ring, 'solid 2px rgb(0, 245, 255)', `${theme}, ${tab}: ${stop.join(' ')}`);
        }
      }
    }
  });
});
