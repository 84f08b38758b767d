// axe-core's WCAG 2.1 A and AA rules on every tab of the main interface in every theme, with
// the conditional rows shown, Reduce Motion on, and a stand-in host (so the window buttons and the desktop-only
// rows are there too): no serious or critical violation anywhere.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { sharedServerAndBrowser } from './harness.mjs';
import { installStandInHost } from './standInHost.mjs';

const WAIT = { timeout: 20_000 };
const AXE_SOURCE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const THEMES = ['rudra', 'vana', 'indralok', 'rakta', 'himavan', 'kesariya', 'custom'];
const TABS = ['visualizer', 'visual', 'profiles', 'settings'];
/** Every switch that shows more rows is on, so those rows are checked as well. */
const ALL_ROWS_SHOWN = { reverb: true, randomPitch: true, omLoopEnabled: true, keepMiniKeyboardOnClose: true };

/**
 * The decorative layers (grid, orbs, scanlines, vignette) only darken or barely tint the page
 * under the text, but they keep axe from knowing the background: without them its contrast
 * figures are the text against the plain backgrounds, which are the lighter ones.
 */
const WITHOUT_DECORATION = '.bg-layer, .scanlines::before, .vignette::after { display: none !important; }';

const suite = sharedServerAndBrowser();

/** The serious and critical violations on the page, one line per failing element. */
async function seriousViolations(page) {
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
      resultTypes: ['violations'],
    });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      nodes: v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary.replace(/\s+/g, ' ')}`),
    }));
  });
  return violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .flatMap((v) => v.nodes.map((node) => `${v.id} (${v.impact}) ${node}`));
}

describe('axe-core, WCAG 2.1 A and AA', () => {
  for (const theme of THEMES) {
    test(`theme "${theme}": every tab passes`, async (t) => {
      const context = await suite.browser.newContext({ viewport: { width: 1200, height: 800 } });
      t.after(() => context.close());
      await context.addInitScript(installStandInHost);
      await context.addInitScript((audio) => {
        if (!localStorage.getItem('brimtone-settings')) localStorage.setItem('brimtone-settings', JSON.stringify(audio));
      }, ALL_ROWS_SHOWN);
      const page = await context.newPage();
      await page.goto(`${suite.server.url}/index.html`);
      await page.waitForSelector('.main-frame.is-settled', WAIT);
      await page.addScriptTag({ path: AXE_SOURCE });
      await page.addStyleTag({ content: WITHOUT_DECORATION });
      await page.click('[data-tab="visual"]');
      await page.click(`[data-theme="${theme}"]`);
      // The mini keyboard on shows its "keep after closing" row; Reduce Motion is on, switched
      // from the keyboard, so every tab is checked as its users see it.
      await page.getByRole('switch', { name: 'Floating Mini Keyboard' }).click();
      const reduceMotion = page.getByRole('switch', { name: 'Reduce Motion', exact: true });
      await reduceMotion.focus();
      await page.keyboard.press('Space');
      assert.equal(await reduceMotion.getAttribute('aria-checked'), 'true');
      const failures = [];
      for (const tab of TABS) {
        await page.click(`[data-tab="${tab}"]`);
        await page.waitForSelector(`.main-panel[data-panel="${tab}"]`, WAIT);
        for (const line of await seriousViolations(page)) failures.push(`${tab}: ${line}`);
      }
      assert.deepEqual(failures, []);
    });
  }
});
