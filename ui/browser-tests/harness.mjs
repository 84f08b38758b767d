// Shared set-up for the browser tests: a static server over the page build (out/) that
// answers paths the way the host's embedded table does, and Debian's headless Chromium
// driven by playwright-core.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

export const OUT_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../out');

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
  '.md': 'text/markdown; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.wav': 'audio/wav',
  '.mp3': 'audio/mpeg',
  '.ogg': 'audio/ogg',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
};

async function isFile(p) {
  try {
    return (await stat(p)).isFile();
  } catch {
    return false;
  }
}

// Same order of tries as the host: P, P.html, P/index.html, then the start page.
export async function resolveBuildPath(urlPath, root = OUT_DIR) {
  let p = urlPath.endsWith('/') ? urlPath.slice(0, -1) : urlPath;
  try {
    p = decodeURIComponent(p);
  } catch {
    // A malformed escape is looked up as written.
  }
  p = p.replace(/^\/+/, '');
  const candidates = p === '' ? ['index.html'] : [p, `${p}.html`, `${p}/index.html`, 'index.html'];
  for (const candidate of candidates) {
    const full = path.resolve(root, candidate);
    if (!full.startsWith(root + path.sep)) continue; // never outside the build
    if (await isFile(full)) return full;
  }
  return path.join(root, 'index.html');
}

/** Serves out/ on 127.0.0.1; resolves to { url, close() }. */
export async function startServer({ root = OUT_DIR } = {}) {
  if (!(await isFile(path.join(root, 'index.html')))) {
    throw new Error(`no page build in ${root}: run "cd ui && npx vite build" first`);
  }
  const server = createServer(async (req, res) => {
    try {
      const { pathname } = new URL(req.url, 'http://localhost');
      const file = await resolveBuildPath(pathname, root);
      const body = await readFile(file);
      res.writeHead(200, {
        'Content-Type': CONTENT_TYPES[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      res.end(body);
    } catch (err) {
      res.writeHead(500);
      res.end(String(err));
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/**
 * Debian's Chromium, headless, with sound allowed to start without a gesture; `env` is added
 * to this process's environment. Returns a playwright Browser; pages of one
 * `browser.newContext()` share local storage.
 */
export async function launchBrowser({ args = [], env = {} } = {}) {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    env: { ...process.env, ...env },
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--autoplay-policy=no-user-gesture-required',
      ...args,
    ],
  });
}

/**
 * One build server and one browser for a whole test file: registers the suite's
 * before/after hooks and returns an object whose `server` and `browser` are set once
 * the suite starts.
 */
export function sharedServerAndBrowser(serverOptions = {}) {
  const shared = { server: undefined, browser: undefined };
  before(async () => {
    shared.server = await startServer(serverOptions);
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}
