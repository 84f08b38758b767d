// Holds and releases keys at 20 presses per second for 10 s on the monitor tab
// of the built page and reports long frames, the time each frame's work took (from
// its animation-frame callback to the end of its rendering: median and p90) and the
// time from each key event to the frame that shows the key lit.
//
//   node bench/ui/frames.mjs [--out DIR] [--seconds N] [--rate N] [--visual '<stored visual settings JSON>']
import { cpus, loadavg } from 'node:os';
import { launchBrowser, startServer } from '../../ui/browser-tests/harness.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const seconds = Number(option('seconds', 10));
const rate = Number(option('rate', 20));
const holdMs = Math.round((1000 / rate) * 0.7);
const FRAME_MS = 1000 / 60;
const KEYS = 'asdfghjklqwertyuiopzxcvbnm1234567890'.split('');

const median = (xs) => {
  if (!xs.length) return NaN;
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))];
};
const sleepUntil = (t) => new Promise((resolve) => setTimeout(resolve, Math.max(0, t - performance.now())));

/**
 * Page side: frame intervals, and for every keydown the time until the end of
 * the first frame that painted its key lit. Every frame posts a message, which
 * runs once that frame's rendering is done; if the key is lit by then, it was
 * in that frame's paint.
 */
function instrument() {
  const state = { frames: [], work: [], latencies: [], pending: new Map(), running: false, last: 0, frameStart: 0 };
  window.__bench = state;
  const keyboard = document.querySelector('[data-testid="keyboard-visualizer"]');
  const channel = new MessageChannel();

  channel.port1.onmessage = () => {
    if (state.running) state.work.push(performance.now() - state.frameStart);
    for (const [code, start] of state.pending) {
      if (keyboard.querySelector(`.vkey[data-code="${code}"]`)?.hasAttribute('data-held')) {
        state.latencies.push(performance.now() - start);
        state.pending.delete(code);
      }
    }
  };

  const tick = (now) => {
    if (state.running && state.last) state.frames.push(now - state.last);
    state.last = now;
    state.frameStart = performance.now();
    channel.port2.postMessage(0);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);

  window.addEventListener(
    'keydown',
    (event) => {
      if (state.running && !event.repeat) state.pending.set(event.code, event.timeStamp);
    },
    { capture: true, passive: true },
  );
  window.addEventListener(
    'keyup',
    (event) => {
      // Released before any frame showed it: counted as never painted.
      state.pending.delete(event.code);
    },
    { capture: true, passive: true },
  );
}

const server = await startServer(option('out') ? { root: option('out') } : {});
const browser = await launchBrowser({
  args: ['--disable-renderer-backgrounding', '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows'],
});
try {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } });
  if (option('visual')) {
    await context.addInitScript((text) => localStorage.setItem('brimtone-visual', text), option('visual'));
  }
  const page = await context.newPage();
  await page.goto(`${server.url}/`);
  await page.waitForSelector('[data-testid="main-interface"][data-booted]', { timeout: 30_000 });
  await page.waitForSelector('[data-testid="keyboard-visualizer"]', { timeout: 30_000 });
  await page.evaluate(instrument);
  await page.waitForTimeout(1500); // boot animation and font swap settle

  await page.evaluate(() => {
    window.__bench.running = true;
  });
  const presses = Math.round(seconds * rate);
  const t0 = performance.now();
  for (let i = 0; i < presses; i++) {
    const key = KEYS[i % KEYS.length];
    await sleepUntil(t0 + (i * 1000) / rate);
    await page.keyboard.down(key);
    await sleepUntil(t0 + (i * 1000) / rate + holdMs);
    await page.keyboard.up(key);
  }
  await page.waitForTimeout(300);
  const { frames, work, latencies } = await page.evaluate(() => {
    window.__bench.running = false;
    return { frames: window.__bench.frames, work: window.__bench.work, latencies: window.__bench.latencies };
  });

  // A frame that took longer than its budget pushes the next one a whole
  // refresh later; a quarter-frame of slack absorbs timer jitter.
  const long = frames.filter((f) => f > FRAME_MS * 1.25);
  const result = {
    presses,
    litKeysMeasured: latencies.length,
    frames: frames.length,
    framesOver16_7ms: long.length,
    longestFrameMs: +Math.max(...frames).toFixed(1),
    medianFrameWorkMs: +median(work).toFixed(2),
    p90FrameWorkMs: +percentile(work, 90).toFixed(2),
    medianKeyToPaintMs: +median(latencies).toFixed(2),
    p95KeyToPaintMs: +percentile(latencies, 95).toFixed(2),
    // Frame times mean little on a busy machine: say how busy it was.
    loadAverage1m: +loadavg()[0].toFixed(2),
    cores: cpus().length,
  };
  console.log(JSON.stringify(result, null, 2));
  const ok = result.framesOver16_7ms === 0 && result.medianKeyToPaintMs < FRAME_MS;
  console.log(ok ? 'target met: no long frames, median under one frame' : 'target missed');
} finally {
  await browser.close();
  await server.close();
}
