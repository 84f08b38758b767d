// Every file of the sound library decodes in Chromium's audio decoder as served:
// PCM and MPEG data alike under ".wav" names, the 48 kHz file converted to the
// context's 44.1 kHz, and the MPEG encoder delay dropped so the samples still
// sound at once.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, startServer } from './harness.mjs';

const BUILD = process.env.SONITAP_UI_OUT ? { root: process.env.SONITAP_UI_OUT } : {};

const PROFILES = ['sci-fi', 'nadayoga', 'templebell', 'tabla', 'veena', 'bansuri', 'shehnai', 'harmonium',
  'sitardreams', 'nature', 'bird'];
const NAMES = ['alpha', 'numeric', 'numpad', 'enter', 'backspace', 'space', 'modifier', 'function', 'escape',
  'arrow', 'punctuation', 'mouse-click', 'mouse-scroll'];
const MPEG = new Set(['veena/numpad', 'veena/enter', 'veena/space', 'veena/backspace', 'veena/mouse-click',
  'veena/mouse-scroll', 'harmonium/mouse-click', 'shehnai/function', 'shehnai/numpad',
  'templebell/mouse-scroll-up'].map((p) => `/sounds/${p}.wav`));
const OM = ['/om_heart.wav', '/om_earth.wav', '/om_crown.wav'];

const SAMPLES = PROFILES.flatMap((p) => [...NAMES, ...(p === 'templebell' ? ['mouse-left', 'mouse-scroll-up'] : [])]
  .map((n) => `/sounds/${p}/${n}.wav`));

let server;
let browser;
let results;

before(async () => {
  server = await startServer(BUILD);
  browser = await launchBrowser();
  const page = await browser.newPage();
  await page.goto(`${server.url}/404.html`);
  results = await page.evaluate(async (urls) => {
    const ctx = new OfflineAudioContext(2, 1, 44100);
    const out = {};
    for (const url of urls) {
      try {
        const response = await fetch(url);
        const bytes = new Uint8Array(await response.arrayBuffer());
        const head = String.fromCharCode(...bytes.slice(0, 4));
        const buffer = await ctx.decodeAudioData(bytes.buffer);
        // First frame where either channel reaches -30 dBFS.
        let onset = -1;
        const channels = [buffer.getChannelData(0), buffer.getChannelData(buffer.numberOfChannels - 1)];
        for (let i = 0; i < buffer.length && onset < 0; i++)
          if (Math.abs(channels[0][i]) >= 0.0316 || Math.abs(channels[1][i]) >= 0.0316) onset = i;
        out[url] = { head, rate: buffer.sampleRate, channels: buffer.numberOfChannels,
          seconds: buffer.duration, onsetMs: onset < 0 ? Infinity : (onset / buffer.sampleRate) * 1000 };
      } catch (error) {
        out[url] = { error: String(error) };
      }
    }
    return out;
  }, [...SAMPLES, ...OM]);
  await page.close();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

describe('sound library in the browser decoder', () => {
  test('every file decodes to two channels at the context rate', () => {
    assert.equal(SAMPLES.length, 145);
    for (const url of [...SAMPLES, ...OM]) {
      const r = results[url];
      assert.equal(r.error, undefined, `${url}: ${r.error}`);
      assert.equal(r.head, MPEG.has(url) || OM.includes(url) ? 'ID3\u0004' : 'RIFF', url);
      assert.equal(r.rate, 44100, url);
      assert.equal(r.channels, 2, url);
    }
  });

  test('samples keep their length and sound at once, the MPEG ones included', () => {
    for (const url of SAMPLES) {
      const r = results[url];
      assert.ok(r.seconds > 0.025 && r.seconds < 0.6, `${url} lasts ${r.seconds} s`);
      assert.ok(r.onsetMs <= 1, `${url} starts ${r.onsetMs} ms late`);
    }
    // 0.3 s at 48 kHz stays 0.3 s once converted to 44.1 kHz.
    assert.ok(Math.abs(results['/sounds/nadayoga/backspace.wav'].seconds - 0.3) < 0.002);
  });

  test('the Om loops hold about thirty seconds', () => {
    for (const url of OM) assert.ok(Math.abs(results[url].seconds - 30) < 0.1, `${url} lasts ${results[url].seconds} s`);
  });
});
