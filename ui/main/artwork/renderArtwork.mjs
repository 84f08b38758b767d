// Renders the program's artwork from its SVG sources with headless Chromium, packs
// the icon sizes into .ico files with ImageMagick, and renders the desktop icon at
// every size of the hicolor theme for the package (packaging/icons/). Run by hand
// after editing ui/public/*.svg:  node ui/main/artwork/renderArtwork.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const publicDir = path.join(uiRoot, 'public');
const packageIconDir = path.join(uiRoot, '../packaging/icons');
// The fixed-size application folders of the hicolor theme (its index.theme); the SVG
// itself serves the scalable one.
const hicolorSizes = [16, 22, 24, 32, 36, 48, 64, 72, 96, 128, 192, 256, 512];
const orbitron = path.join(uiRoot, 'node_modules/@fontsource/orbitron/files/orbitron-latin-800-normal.woff2');

const work = mkdtempSync(path.join(tmpdir(), 'sonitap-art-'));
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
try {
  const page = await browser.newPage();

  async function render(svgFile, width, height, out) {
    // Sibling SVGs referenced by name are resolved against ui/public/.
    const svg = readFileSync(path.join(publicDir, svgFile), 'utf8').replace(
      /href="([\w.-]+\.svg)"/g,
      (_m, name) => `href="${pathToFileURL(path.join(publicDir, name)).href}"`,
    );
    const html = `<!doctype html><style>
      @font-face { font-family: Orbitron; font-weight: 800; src: url(${pathToFileURL(orbitron)}) format('woff2'); }
      html, body { margin: 0; background: transparent; }
      svg { display: block; width: ${width}px; height: ${height}px; }
    </style>${svg}`;
    const file = path.join(work, 'page.html');
    writeFileSync(file, html);
    await page.setViewportSize({ width, height });
    await page.goto(pathToFileURL(file).href);
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: out, omitBackground: true, clip: { x: 0, y: 0, width, height } });
  }

  const sizes = [16, 24, 32, 48, 64, 128, 256];
  const iconPngs = [];
  const altPngs = [];
  for (const size of sizes) {
    const a = path.join(work, `icon-${size}.png`);
    const b = path.join(work, `icon1-${size}.png`);
    await render('icon.svg', size, size, a);
    await render('icon1.svg', size, size, b);
    iconPngs.push(a);
    altPngs.push(b);
  }
  await render('icon.svg', 256, 256, path.join(publicDir, 'icon.png'));
  await render('icon.svg', 512, 512, path.join(publicDir, 'logo.png'));
  await render('logonew.svg', 1024, 256, path.join(publicDir, 'logonew.png'));
  for (const size of hicolorSizes) {
    await render('icon.svg', size, size, path.join(packageIconDir, `${size}x${size}.png`));
  }
  execFileSync('/usr/bin/convert', [...iconPngs, path.join(publicDir, 'icon.ico')]);
  execFileSync('/usr/bin/convert', [...altPngs, path.join(publicDir, 'icon1.ico')]);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
