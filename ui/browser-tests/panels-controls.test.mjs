// The settings, profile and visual panels against the built page: every control
// writes its field, the sound engine and the host follow, and the reset buttons
// put things back. The host is a recording stand-in installed before page scripts.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedServerAndBrowser } from './harness.mjs';
import { installStandInHost } from './standInHost.mjs';

const WAIT = { timeout: 20_000 };

/** Every value the page gives an audio parameter, to see the engine follow the settings. */
function recordParamWrites() {
  const value = Object.getOwnPropertyDescriptor(AudioParam.prototype, 'value');
  window.__paramWrites = [];
  Object.defineProperty(AudioParam.prototype, 'value', {
    configurable: true,
    get: value.get,
    set(v) {
      window.__paramWrites.push(v);
      value.set.call(this, v);
    },
  });
}

const suite = sharedServerAndBrowser();

/** A fresh page (own storage) with the given records stored, showing the given tab. */
async function openPanel(t, tab, { audio, visual, width = 1200 } = {}) {
  const context = await suite.browser.newContext({ viewport: { width, height: 800 } });
  t.after(() => context.close());
  await context.addInitScript(installStandInHost);
  await context.addInitScript(recordParamWrites);
  await context.addInitScript(
    ([a, v]) => {
      // Only on the first load of the context: a reload must see what the page stored.
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      if (a) localStorage.setItem('brimtone-settings', JSON.stringify(a));
      if (v) localStorage.setItem('brimtone-visual', JSON.stringify(v));
    },
    [audio ?? null, visual ?? null],
  );
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  t.after(() => assert.deepEqual(errors, [], 'no page errors'));
  await page.goto(`${suite.server.url}/index.html`);
  await page.getByRole('tab', { name: tab, exact: true }).click(WAIT);
  return page;
}

const storedAudio = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('brimtone-settings') ?? 'null'));
const storedVisual = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('brimtone-visual') ?? 'null'));
const hostCalls = (page, command) =>
  page.evaluate((name) => window.__hostCalls.filter((c) => c.command === name).map((c) => c.args), command);

async function waitForStored(page, key, field, expected) {
  await page.waitForFunction(
    ([k, f, e]) => {
      const record = JSON.parse(localStorage.getItem(k) ?? 'null');
      return record !== null && JSON.stringify(record[f]) === JSON.stringify(e);
    },
    [key, field, expected],
    WAIT,
  );
}

/** Polls a test-side condition (such as requests seen) until it holds. */
async function eventually(check, what) {
  const deadline = Date.now() + WAIT.timeout;
  while (!check()) {
    if (Date.now() > deadline) assert.fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function waitForHostCall(page, command, args) {
  await page.waitForFunction(
    ([c, a]) => window.__hostCalls.some((call) => call.command === c && JSON.stringify(call.args) === JSON.stringify(a)),
    [command, args],
    WAIT,
  );
}

describe('settings panel', () => {
  test('every switch writes its field, by mouse and by keyboard', async (t) => {
    const page = await openPanel(t, 'SETTINGS');
    const switches = [
      ['Keyboard Sounds', 'enabled', true],
      ['Listen in Other Apps', 'globalCapture', true],
      ['Reverb', 'reverb', false],
      ['Stereo Spread', 'stereoSpread', true],
      ['Random Pitch Variation', 'randomPitch', true],
      ['Om Background Loop', 'omLoopEnabled', false],
    ];
    for (const [index, [name, field, initial]] of switches.entries()) {
      const control = page.getByRole('switch', { name, exact: true });
      assert.equal(await control.getAttribute('aria-checked'), String(initial), name);
      if (index % 2 === 0) {
        await control.click();
      } else {
        await control.focus();
        await page.keyboard.press(index % 4 === 1 ? 'Space' : 'Enter');
      }
      await waitForStored(page, 'brimtone-settings', field, !initial);
      assert.equal(await control.getAttribute('aria-checked'), String(!initial), name);
    }
    // Listen in Other Apps tells the host at once.
    await waitForHostCall(page, 'set_global_capture', { enabled: false });
  });

  test('every slider writes its number and shows it formatted', async (t) => {
    const page = await openPanel(t, 'SETTINGS', { audio: { reverb: true, omLoopEnabled: true } });
    const sliders = [
      ['Master Volume', 'ArrowLeft', 'volume', 0.79, '79%'],
      ['Pitch', 'ArrowRight', 'pitch', 1.01, '1.01x'],
      ['Playback Rate', 'Home', 'playbackRate', 0.5, '0.50x'],
      ['Reverb Amount', 'End', 'reverbAmount', 1, '100%'],
      ['Pitch Variance', 'ArrowRight', 'randomPitchAmount', 0.055, '±6%'],
      ['Om Loop Volume', 'ArrowLeft', 'omLoopVolume', 0.34, '34%'],
    ];
    for (const [name, key, field, value, shown] of sliders) {
      const slider = page.getByRole('slider', { name, exact: true });
      await slider.focus();
      await page.keyboard.press(key);
      await waitForStored(page, 'brimtone-settings', field, value);
      assert.equal(await slider.getAttribute('aria-valuetext'), shown, name);
    }
    const omSound = page.getByRole('combobox', { name: 'Om Sound' });
    await omSound.selectOption('crown');
    await waitForStored(page, 'brimtone-settings', 'omLoopVariant', 'crown');
    await page.getByText('Bright and airy Om tone.').waitFor(WAIT);
  });

  test('the sound engine follows volume and reverb at once', async (t) => {
    const page = await openPanel(t, 'SETTINGS');
    // Wait until the engine has built its graph (it sets the master level once).
    await page.waitForFunction(() => window.__paramWrites.includes(0.8), null, WAIT);

    await page.evaluate(() => (window.__paramWrites.length = 0));
    const volume = page.getByRole('slider', { name: 'Master Volume', exact: true });
    await volume.focus();
    await page.keyboard.press('ArrowLeft');
    await page.waitForFunction(() => window.__paramWrites.includes(0.79), null, WAIT);

    await page.evaluate(() => (window.__paramWrites.length = 0));
    await page.getByRole('switch', { name: 'Reverb', exact: true }).click();
    // Wet at the stored amount (0.2), dry at 1 - 0.5 * 0.2.
    await page.waitForFunction(() => window.__paramWrites.includes(0.2) && window.__paramWrites.includes(0.9), null, WAIT);
  });

  test('a settings record without globalCapture shows Listen in Other Apps on', async (t) => {
    const page = await openPanel(t, 'SETTINGS', { audio: { volume: 0.3 } });
    await page.evaluate(() => {
      const record = JSON.parse(localStorage.getItem('brimtone-settings'));
      delete record.globalCapture;
      localStorage.setItem('brimtone-settings', JSON.stringify(record));
    });
    await page.reload();
    await page.getByRole('tab', { name: 'SETTINGS', exact: true }).click(WAIT);
    const listen = page.getByRole('switch', { name: 'Listen in Other Apps' });
    assert.equal(await listen.getAttribute('aria-checked'), 'true');
    assert.equal(await page.getByRole('slider', { name: 'Master Volume' }).getAttribute('aria-valuetext'), '30%');
  });

  test('RESET TO DEFAULTS restores nadayoga and capture, tells the host, keeps visual settings', async (t) => {
    const page = await openPanel(t, 'PROFILES', { visual: { theme: 'vana', miniKeyboard: false } });
    await page.getByRole('radio', { name: /^Tabla/ }).click();
    await waitForStored(page, 'brimtone-settings', 'activeProfile', 'tabla');
    await page.getByRole('tab', { name: 'SETTINGS', exact: true }).click();
    await page.getByRole('switch', { name: 'Listen in Other Apps' }).click();
    await waitForHostCall(page, 'set_global_capture', { enabled: false });
    await page.evaluate(() => (window.__hostCalls.length = 0));

    await page.getByRole('button', { name: 'RESET TO DEFAULTS' }).click();
    await page.waitForFunction(() => localStorage.getItem('brimtone-settings') === null, null, WAIT);
    await waitForHostCall(page, 'set_global_capture', { enabled: true });
    assert.equal(await page.getByRole('switch', { name: 'Listen in Other Apps' }).getAttribute('aria-checked'), 'true');
    assert.equal((await storedVisual(page)).theme, 'vana');

    await page.getByRole('tab', { name: 'PROFILES', exact: true }).click();
    assert.equal(await page.locator('.profile-card[aria-checked="true"]').getAttribute('data-profile'), 'nadayoga');
  });
});

describe('profiles panel', () => {
  test('eleven cards, one marked; choosing a profile loads exactly its files once', async (t) => {
    const page = await openPanel(t, 'PROFILES');
    const requested = [];
    page.on('request', (request) => {
      const { pathname } = new URL(request.url());
      if (pathname.startsWith('/sounds/')) requested.push(pathname);
    });
    const cards = page.locator('.profile-card');
    assert.equal(await cards.count(), 11);
    assert.equal(await page.locator('.profile-mark').count(), 1);
    assert.equal(await page.locator('.profile-card[aria-checked="true"]').getAttribute('data-profile'), 'nadayoga');
    const chips = await page.locator('[data-profile="tabla"] .profile-chip').allTextContents();
    assert.deepEqual(chips, ['alpha', 'numeric', 'numpad', 'enter', 'backspace', 'space', 'modifier', 'function', 'escape', 'arrow', 'punctuation']);

    await page.getByRole('radio', { name: /^Tabla/ }).click();
    await waitForStored(page, 'brimtone-settings', 'activeProfile', 'tabla');
    const expected = [...chips.map((c) => `/sounds/tabla/${c}.wav`), '/sounds/tabla/mouse-click.wav', '/sounds/tabla/mouse-scroll.wav'];
    await eventually(() => expected.every((p) => requested.includes(p)), 'the tabla files');
    assert.deepEqual([...new Set(requested.filter((p) => p.startsWith('/sounds/tabla/')))].sort(), [...expected].sort());
    assert.equal(await page.locator('[data-profile="tabla"] .profile-mark').count(), 1);

    // Choosing the active card again loads nothing; the next real switch shows the requests would have been seen.
    const tablaRequests = requested.filter((p) => p.startsWith('/sounds/tabla/')).length;
    await page.getByRole('radio', { name: /^Tabla/ }).click();
    await page.getByRole('radio', { name: /^Veena/ }).click();
    await eventually(() => requested.includes('/sounds/veena/alpha.wav'), 'the veena files');
    assert.equal(requested.filter((p) => p.startsWith('/sounds/tabla/')).length, tablaRequests);
  });
});

describe('visual panel', () => {
  test('every key appearance and background control writes its field', async (t) => {
    const page = await openPanel(t, 'VISUAL');
    await page.getByRole('combobox', { name: 'Key Shape' }).selectOption('pill');
    await waitForStored(page, 'brimtone-visual', 'keyShape', 'pill');
    await page.getByRole('combobox', { name: 'Glow Style' }).selectOption('none');
    await waitForStored(page, 'brimtone-visual', 'glowStyle', 'none');

    for (const [name, key, field, value, shown] of [
      ['Glow Intensity', 'ArrowRight', 'glowIntensity', 0.71, '71%'],
      ['Key Size', 'End', 'keySize', 1.4, '1.40x'],
    ]) {
      const slider = page.getByRole('slider', { name, exact: true });
      await slider.focus();
      await page.keyboard.press(key);
      await waitForStored(page, 'brimtone-visual', field, value);
      assert.equal(await slider.getAttribute('aria-valuetext'), shown);
    }

    for (const [name, field] of [
      ['Show Labels', 'showLabels'],
      ['Show Ripple', 'showRipple'],
      ['Background Grid', 'backgroundGrid'],
      ['Background Orbs', 'backgroundOrbs'],
      ['Scanlines', 'scanlines'],
    ]) {
      await page.getByRole('switch', { name, exact: true }).click();
      await waitForStored(page, 'brimtone-visual', field, false);
    }
    // Switches the frame reads take effect on the page behind the panel.
    assert.equal(await page.locator('[data-testid="main-interface"].scanlines').count(), 0);
  });

  test('theme cards apply their preset; colour overrides select Custom and are stored as typed', async (t) => {
    const page = await openPanel(t, 'VISUAL');
    await page.getByRole('radio', { name: /^Vana/ }).click();
    await waitForStored(page, 'brimtone-visual', 'keyBaseColor', '#001a00');
    assert.equal((await storedVisual(page)).backgroundOrbs, false);

    const border = page.getByRole('textbox', { name: 'Key Border Color', exact: true });
    await border.fill('#123456');
    await waitForStored(page, 'brimtone-visual', 'keyBorderColor', '#123456');
    let visual = await storedVisual(page);
    assert.equal(visual.theme, 'custom');
    assert.equal(visual.keyBaseColor, '#001a00');
    assert.equal(visual.categoryColors.alpha, '#00ff41');
    assert.equal(await page.locator('.theme-card[aria-checked="true"]').getAttribute('data-theme'), 'custom');

    await page.getByRole('textbox', { name: 'Space Keys', exact: true }).fill('#ABCDEF');
    await waitForStored(page, 'brimtone-visual', 'categoryColors', { ...visual.categoryColors, space: '#ABCDEF' });

    // The Custom card puts the palette back and keeps the key colours.
    await page.getByRole('radio', { name: /^Custom/ }).click();
    await waitForStored(page, 'brimtone-visual', 'categoryColors', {
      alpha: '#00f5ff', numeric: '#00dde8', numpad: '#00c4cf', enter: '#00ffff', backspace: '#00aabb', space: '#00f5ff',
      modifier: '#00c8d4', function: '#00dde8', escape: '#00aabb', arrow: '#00f5ff', punctuation: '#00c4cf',
    });
    visual = await storedVisual(page);
    assert.equal(visual.keyBorderColor, '#123456');
    assert.equal(visual.keyBaseColor, '#001a00');
  });

  test('theme grid: three columns from 640 px, two below', async (t) => {
    for (const [width, columns] of [[1200, 3], [620, 2]]) {
      const page = await openPanel(t, 'VISUAL', { width });
      const template = await page.locator('.theme-grid').evaluate((grid) => getComputedStyle(grid).gridTemplateColumns);
      assert.equal(template.split(' ').length, columns, `at ${width} px`);
    }
  });

  test('the mini keyboard switch drives the host; visual reset hides the overlay', async (t) => {
    const page = await openPanel(t, 'VISUAL', { audio: { globalCapture: false } });
    const mini = page.getByRole('switch', { name: 'Floating Mini Keyboard' });
    const keepName = 'Keep Floating Keyboard After Closing App';
    assert.equal(await page.getByRole('switch', { name: keepName }).count(), 0);

    await mini.click();
    await waitForHostCall(page, 'set_mini_keyboard_overlay_visible', { visible: true });
    await waitForHostCall(page, 'set_global_capture', { enabled: true });
    await waitForStored(page, 'brimtone-settings', 'globalCapture', true);
    await waitForStored(page, 'brimtone-visual', 'miniKeyboard', true);

    await page.getByRole('switch', { name: keepName }).click();
    await waitForStored(page, 'brimtone-settings', 'keepMiniKeyboardOnClose', true);
    await waitForHostCall(page, 'set_keep_mini_keyboard_on_close', { enabled: true });

    await page.evaluate(() => (window.__hostCalls.length = 0));
    await page.getByRole('button', { name: 'RESET VISUAL DEFAULTS' }).click();
    await page.waitForFunction(() => localStorage.getItem('brimtone-visual') === null, null, WAIT);
    await waitForHostCall(page, 'set_mini_keyboard_overlay_visible', { visible: false });
    await waitForHostCall(page, 'set_keep_mini_keyboard_on_close', { enabled: false });
    // The keep-open choice itself survives a visual reset.
    assert.equal((await storedAudio(page)).keepMiniKeyboardOnClose, true);
    assert.equal(await page.getByRole('switch', { name: keepName }).count(), 0);

    // Turning the mini keyboard off clears the keep-open choice.
    await mini.click();
    await page.getByRole('switch', { name: keepName }).waitFor(WAIT);
    await mini.click();
    await waitForStored(page, 'brimtone-settings', 'keepMiniKeyboardOnClose', false);
    assert.deepEqual((await hostCalls(page, 'set_mini_keyboard_overlay_visible')).at(-1), { visible: false });
  });
});
