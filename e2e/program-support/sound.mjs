// Sound analysis for the desktop tests: onsets in recorded audio, and a coarse spectral
// fingerprint (energy per third-octave band) that tells one sample from another while
// staying the same under the engine's small random pitch changes and stereo placement.

import { readFileSync } from "node:fs";

export const RATE = 44100;

/** Loudness (absolute sample value, 0..1) from which a recorded frame counts as sound. */
export const SOUND_THRESHOLD = 0.01;

/** Index of the first frame in [from, to) whose loudest channel reaches `threshold`, or -1. */
export function findOnset(mono, from, to = mono.length, threshold = SOUND_THRESHOLD) {
  const end = Math.min(to, mono.length);
  for (let i = Math.max(0, from); i < end; i++) if (mono[i] >= threshold) return i;
  return -1;
}

/** Index just after the last frame in [from, to) at or above `threshold`, or `from`. */
export function soundEnd(mono, from, to = mono.length, threshold = SOUND_THRESHOLD) {
  for (let i = Math.min(to, mono.length) - 1; i >= from; i--) if (mono[i] >= threshold) return i + 1;
  return from;
}

// In-place iterative radix-2 FFT of re/im (length a power of two).
function fft(re, im) {
  const n = re.length;
  for (let i = 1, j = 0; i < n; i++) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      [re[i], re[j]] = [re[j], re[i]];
      [im[i], im[j]] = [im[j], im[i]];
    }
  }
  for (let len = 2; len <= n; len <<= 1) {
    const angle = (-2 * Math.PI) / len;
    const wr = Math.cos(angle);
    const wi = Math.sin(angle);
    for (let i = 0; i < n; i += len) {
      let cr = 1;
      let ci = 0;
      for (let k = 0; k < len / 2; k++) {
        const a = i + k;
        const b = a + len / 2;
        const tr = re[b] * cr - im[b] * ci;
        const ti = re[b] * ci + im[b] * cr;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
        const next = cr * wr - ci * wi;
        ci = cr * wi + ci * wr;
        cr = next;
      }
    }
  }
}

const FRAME = 2048;

/** Power spectrum (FRAME / 2 bins) averaged over Hann-windowed frames of `signal`. */
export function powerSpectrum(signal) {
  const power = new Float64Array(FRAME / 2);
  const hop = FRAME / 2;
  let frames = 0;
  for (let start = 0; start === 0 || start + FRAME <= signal.length; start += hop) {
    const re = new Float64Array(FRAME);
    const im = new Float64Array(FRAME);
    for (let i = 0; i < FRAME && start + i < signal.length; i++) {
      re[i] = signal[start + i] * (0.5 - 0.5 * Math.cos((2 * Math.PI * i) / (FRAME - 1)));
    }
    fft(re, im);
    for (let k = 0; k < FRAME / 2; k++) power[k] += re[k] * re[k] + im[k] * im[k];
    frames++;
  }
  return power.map((p) => p / frames);
}

/** Frequency (Hz) of the strongest bin of `signal`. */
export function dominantFrequency(signal) {
  const power = powerSpectrum(signal);
  let best = 1;
  for (let k = 2; k < power.length; k++) if (power[k] > power[best]) best = k;
  return (best * RATE) / FRAME;
}

// Third-octave bands from 100 Hz to 16 kHz.
const FLOOR_DB = 40;
const BANDS = Array.from({ length: 23 }, (_, i) => 100 * 2 ** (i / 3));

/**
 * Band levels in dB relative to their own mean: the shape of the spectrum, independent of
 * the playback level.
 */
export function fingerprint(signal) {
  const power = powerSpectrum(signal);
  const levels = BANDS.map((low) => {
    const high = low * 2 ** (1 / 3);
    let sum = 1e-12;
    for (let k = Math.ceil((low * FRAME) / RATE); k < Math.min(power.length, (high * FRAME) / RATE); k++) sum += power[k];
    return 10 * Math.log10(sum);
  });
  // Bands far below the loudest one are noise floor: their exact level says nothing.
  const top = Math.max(...levels);
  const floored = levels.map((l) => Math.max(l, top - FLOOR_DB));
  const mean = floored.reduce((a, b) => a + b, 0) / floored.length;
  return floored.map((l) => l - mean);
}

/** Root-mean-square difference (dB) of two fingerprints. */
export function distance(a, b) {
  return Math.sqrt(a.reduce((sum, x, i) => sum + (x - b[i]) ** 2, 0) / a.length);
}

/**
 * A 16-bit PCM WAV of `frames` frames; `sample(frame, channel)` gives each sample in -1..1
 * (silence without it).
 */
export function wav16(frames, { rate = RATE, channels = 1, sample } = {}) {
  const bytes = frames * channels * 2;
  const out = Buffer.alloc(44 + bytes);
  out.write("RIFF", 0);
  out.writeUInt32LE(36 + bytes, 4);
  out.write("WAVEfmt ", 8);
  out.writeUInt32LE(16, 16);
  out.writeUInt16LE(1, 20);
  out.writeUInt16LE(channels, 22);
  out.writeUInt32LE(rate, 24);
  out.writeUInt32LE(rate * channels * 2, 28);
  out.writeUInt16LE(channels * 2, 32);
  out.writeUInt16LE(16, 34);
  out.write("data", 36);
  out.writeUInt32LE(bytes, 40);
  if (sample) {
    for (let f = 0; f < frames; f++) {
      for (let c = 0; c < channels; c++) out.writeInt16LE(Math.round(sample(f, c) * 32767), 44 + (f * channels + c) * 2);
    }
  }
  return out;
}

/**
 * A 16-bit mono WAV of sounds back to back, `ms` each: `sample(t, i, per)` gives sample `i`
 * (of `per`) of sound `t`, in -1..1.
 */
export function monoWav(count, ms, sample, rate = RATE) {
  const per = Math.round((rate * ms) / 1000);
  return wav16(per * count, { rate, sample: (f) => sample(Math.floor(f / per), f % per, per) });
}

/** Mono samples (-1..1, channels averaged) of a 16-bit PCM WAV file. */
export function readWav(path) {
  const bytes = readFileSync(path);
  let format;
  for (let at = 12; at + 8 <= bytes.length; ) {
    const id = bytes.toString("ascii", at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === "fmt ") {
      format = { tag: bytes.readUInt16LE(at + 8), channels: bytes.readUInt16LE(at + 10), rate: bytes.readUInt32LE(at + 12), bits: bytes.readUInt16LE(at + 22) };
    } else if (id === "data") {
      if (!format || format.tag !== 1 || format.bits !== 16 || format.rate !== RATE) {
        throw new Error(`${path}: not 16-bit PCM at ${RATE} Hz`);
      }
      const frames = Math.floor(size / 2 / format.channels);
      const mono = new Float32Array(frames);
      for (let f = 0; f < frames; f++) {
        let sum = 0;
        for (let c = 0; c < format.channels; c++) sum += bytes.readInt16LE(at + 8 + (f * format.channels + c) * 2);
        mono[f] = sum / format.channels / 32768;
      }
      return mono;
    }
    at += 8 + size + (size & 1);
  }
  throw new Error(`${path}: no data chunk`);
}

/** `signal` played at `rate` times its speed (linear interpolation). */
export function resample(signal, rate) {
  const out = new Float32Array(Math.floor((signal.length - 1) / rate));
  for (let i = 0; i < out.length; i++) {
    const t = i * rate;
    const k = Math.floor(t);
    out[i] = signal[k] + (signal[k + 1] - signal[k]) * (t - k);
  }
  return out;
}

/** Length (frames) of the stretch of a sound that the fingerprints compare. */
export const COMPARED_FRAMES = Math.round(0.15 * RATE);

/**
 * How far a recorded sound is from a sample played at any rate within ±`spread`: the
 * engine varies each press's pitch at random, so the best-matching rate counts.
 */
export function distanceToSample(recorded, sample, spread = 0.06) {
  const heard = fingerprint(recorded.subarray(0, COMPARED_FRAMES));
  let best = Infinity;
  for (let rate = 1 - spread; rate <= 1 + spread + 1e-9; rate += 0.01) {
    best = Math.min(best, distance(heard, fingerprint(resample(sample, rate).subarray(0, COMPARED_FRAMES))));
  }
  return best;
}
