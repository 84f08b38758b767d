// The theme names in Devanagari script render with the face the page ships, on a machine
// without Devanagari fonts of its own: Chromium runs with a fontconfig that hides every
// system font covering the script. Shaping shows which face drew a name: the shipped face
// joins conjuncts and vowel signs, so a name is narrower than its letters set one by one,
// while the missing-glyph boxes of a machine without the face are exactly as wide, and
// each name differs in width from those boxes.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchBrowser, startServer } from './harness.mjs';
import { installStandInHost } from './standInHost.mjs';

const WAIT = { timeout: 20_000 };
const SHIPPED_FACE = 'Noto Serif Devanagari';

// Every system font holding the letter KA (U+0915) is left out.
const HIDE_DEVANAGARI = `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont>
    <pattern><patelt name="charset"><charset><int>0x0915</int></charset></patelt></pattern>
  </rejectfont></selectfont>
</fontconfig>
`;

let server, browser, folder;
before(async () => {
  folder = mkdtempSync(path.join(tmpdir(), 'sonitap-fonts-'));
  writeFileSync(path.join(folder, 'fonts.conf'), HIDE_DEVANAGARI);
  server = await startServer();
  browser = await launchBrowser({ env: { FONTCONFIG_FILE: path.join(folder, 'fonts.conf') } });
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(folder, { recursive: true, force: true });
});

/**
 * Widths of every theme name in the VISUAL panel as drawn, and of the same letters set one
 * by one in the same element; with `fontFamily`, the names are set in that family instead.
 */
function measureNames(fontFamily) {
  return [...document.querySelectorAll('.theme-devanagari')].map((element) => {
    if (fontFamily) element.style.fontFamily = fontFamily;
    const text = element.textContent;
    const width = (content) => {
      const probe = document.createElement('span');
      probe.textContent = content;
      element.append(probe);
      const result = probe.getBoundingClientRect().width;
      probe.remove();
      return result;
    };
    const original = element.firstChild;
    original.remove();
    const whole = width(text);
    const letters = [...text].reduce((sum, letter) => sum + width(letter), 0);
    element.prepend(original);
    return { text, whole, letters };
  });
}

test('the theme names are drawn in the shipped Devanagari face, not in missing-glyph boxes', async (t) => {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  t.after(() => context.close());
  await context.addInitScript(installStandInHost);
  const page = await context.newPage();
  await page.goto(`${server.url}/index.html`);
  await page.getByRole('tab', { name: 'VISUAL', exact: true }).click(WAIT);
  await page.locator('.theme-devanagari').first().waitFor(WAIT);
  await page.evaluate(() => document.fonts.ready);
  const loaded = await page.evaluate(
    (family) => [...document.fonts].filter((face) => face.family.replaceAll('"', '') === family).map((face) => face.status),
    SHIPPED_FACE,
  );
  assert.deepEqual(loaded, ['loaded'], `the page's own ${SHIPPED_FACE} face`);

  // Without the face, this machine has nothing to draw the script with: one box per letter.
  const boxes = await page.evaluate(measureNames, 'serif');
  for (const { text, whole, letters } of boxes) {
    assert.ok(Math.abs(whole - letters) < 0.5, `"${text}" in the system's serif: ${whole} vs ${letters} letter by letter`);
  }

  await page.reload();
  await page.getByRole('tab', { name: 'VISUAL', exact: true }).click(WAIT);
  await page.locator('.theme-devanagari').first().waitFor(WAIT);
  await page.evaluate(() => document.fonts.ready);
  const names = await page.evaluate(measureNames, null);
  assert.deepEqual(names.map((name) => name.text), boxes.map((box) => box.text));
  names.forEach(({ text, whole }, index) => {
    assert.ok(Math.abs(whole - boxes[index].whole) > 0.5, `"${text}" is as wide as its missing-glyph boxes: ${whole} px`);
  });
  const total = (list, field) => list.reduce((sum, name) => sum + name[field], 0);
  assert.ok(
    total(names, 'whole') < total(names, 'letters') - 5,
    `the names are not shaped: ${total(names, 'whole')} px, letter by letter ${total(names, 'letters')} px`,
  );
});
