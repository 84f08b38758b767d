// Draws docs/accessibility-contrast.png: the same views of two page builds side by side, the
// earlier on the left, to show what a change of colours did.
//   node scripts/before-after-picture.mjs <earlier out/> <later out/> <picture.png>
// Uses the browser tests' server and Debian's Chromium, and ImageMagick to join the shots.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchBrowser, startServer } from '../browser-tests/harness.mjs';

const [earlier, later, picture] = process.argv.slice(2);
if (!picture) throw new Error('usage: before-after-picture.mjs <earlier out/> <later out/> <picture.png>');

/** What is shown: a tab, the theme, and the part of the window (x, y, width, height). */
const VIEWS = [
  { tab: 'settings', theme: 'rudra', clip: { x: 230, y: 40, width: 700, height: 400 } },
  { tab: 'visual', theme: 'indralok', clip: { x: 230, y: 40, width: 700, height: 320 } },
  { tab: 'visualizer', theme: 'indralok', clip: { x: 64, y: 250, width: 700, height: 300 } },
];

const temp = mkdtempSync(path.join(tmpdir(), 'before-after-'));
const browser = await launchBrowser();
try {
  const columns = [];
  for (const [name, root] of [['before', earlier], ['after', later]]) {
    const server = await startServer({ root: path.resolve(root) });
    const shots = [];
    for (const [index, view] of VIEWS.entries()) {
      const page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
      await page.goto(`${server.url}/index.html`);
      await page.waitForSelector('.main-frame.is-settled', { timeout: 20_000 });
      await page.click('[data-tab="visual"]');
      await page.click(`[data-theme="${view.theme}"]`);
      await page.click(`[data-tab="${view.tab}"]`);
      await page.evaluate(() => document.fonts.ready);
      const shot = path.join(temp, `${name}-${index}.png`);
      await page.screenshot({ path: shot, clip: view.clip });
      shots.push(shot);
      await page.close();
    }
    await server.close();
    const column = path.join(temp, `${name}.png`);
    execFileSync('convert', ['-background', '#050510', '-fill', '#e0d7ff', '-font', 'DejaVu-Sans', '-pointsize', '22',
      `label:${name === 'before' ? 'Before' : 'After'}`, ...shots, '-gravity', 'center', '-append', column]);
    columns.push(column);
  }
  execFileSync('convert', ['-background', '#050510', ...columns, '-splice', '12x0', '+append', picture]);
} finally {
  await browser.close();
  rmSync(temp, { recursive: true, force: true });
}
