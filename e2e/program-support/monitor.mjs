// Records the desktop's null sink through its monitor source with parec, continuously, and
// answers questions about the recording in its own time base: frame positions. The sink
// renders in real time whether anything plays or not, so a frame position is also a
// clock that does not run fast when the machine is busy.
//
//   const monitor = await recordMonitor(desktop);   // resolves once audio flows
//   const mark = monitor.position();
//   ... make a sound ...
//   const onset = await monitor.waitForSound(mark);  // frame index, or -1 if none in time
//   monitor.stop();

import { spawn } from "node:child_process";
import { RATE, SOUND_THRESHOLD, findOnset } from "./sound.mjs";

const CHANNELS = 2;
const FRAME_BYTES = 2 * CHANNELS;

export async function recordMonitor(desktop) {
  if (!desktop.monitor) throw new Error("the desktop was started without audio");
  const child = spawn(
    "parec",
    ["--raw", "--latency-msec=10", "-d", desktop.monitor, "--format=s16le", `--rate=${RATE}`, `--channels=${CHANNELS}`],
    { env: desktop.env, stdio: ["ignore", "pipe", "pipe"] },
  );
  let capacity = RATE * 60;
  let level = new Float32Array(capacity); // loudest channel per frame, 0..1
  let wave = new Float32Array(capacity); // channels averaged, -1..1
  let frames = 0;
  let carry = Buffer.alloc(0);
  let errors = "";
  const waiters = new Set();
  child.stderr.on("data", (d) => (errors += d));
  child.stdout.on("data", (data) => {
    const bytes = carry.length ? Buffer.concat([carry, data]) : data;
    const whole = Math.floor(bytes.length / FRAME_BYTES);
    if (frames + whole > capacity) {
      while (frames + whole > capacity) capacity *= 2;
      const grow = (old) => {
        const next = new Float32Array(capacity);
        next.set(old.subarray(0, frames));
        return next;
      };
      level = grow(level);
      wave = grow(wave);
    }
    for (let f = 0; f < whole; f++, frames++) {
      const left = bytes.readInt16LE(f * FRAME_BYTES) / 32768;
      const right = bytes.readInt16LE(f * FRAME_BYTES + 2) / 32768;
      level[frames] = Math.max(Math.abs(left), Math.abs(right));
      wave[frames] = (left + right) / 2;
    }
    carry = bytes.subarray(whole * FRAME_BYTES);
    for (const waiter of [...waiters]) waiter();
  });
  const exited = new Promise((resolve) => child.on("exit", resolve));
  process.on("exit", () => child.exitCode === null && child.kill("SIGKILL"));

  // Wakes up when the recording has grown past `frame` (or parec ended), or after `ms`.
  const grown = (frame, ms = 5_000) =>
    new Promise((resolve) => {
      if (frames > frame || child.exitCode !== null) return resolve();
      const done = () => {
        if (frames <= frame && child.exitCode === null) return;
        clearTimeout(timer);
        waiters.delete(done);
        resolve();
      };
      const timer = setTimeout(() => {
        waiters.delete(done);
        resolve();
      }, ms);
      waiters.add(done);
    });

  const monitor = {
    rate: RATE,
    position: () => frames,
    /** The recorded signal (channels averaged) from `from` to `to` (frame indices). */
    wave: (from, to = frames) => wave.slice(from, Math.min(to, frames)),
    /** The recorded loudness (loudest channel, 0..1) from `from` to `to`. */
    level: (from, to = frames) => level.slice(from, Math.min(to, frames)),
    /** Resolves once `ms` of audio past `from` has been recorded. */
    async waitForAudio(from, ms) {
      const target = from + Math.round((ms / 1000) * RATE);
      while (frames < target) {
        if (child.exitCode !== null) throw new Error(`parec ended: ${errors}`);
        await grown(target);
      }
    },
    /**
     * The frame index of the first sound at or after `from`, or -1 when `withinMs` of audio
     * after `from` went by in silence.
     */
    async waitForSound(from, { withinMs = 3_000, threshold = SOUND_THRESHOLD } = {}) {
      const end = from + Math.round((withinMs / 1000) * RATE);
      let searched = from;
      for (;;) {
        const onset = findOnset(level, searched, Math.min(frames, end), threshold);
        if (onset >= 0) return onset;
        searched = Math.max(searched, Math.min(frames, end));
        if (searched >= end) return -1;
        if (child.exitCode !== null) throw new Error(`parec ended: ${errors}`);
        await grown(frames);
      }
    },
    /** Resolves once `ms` of audio in a row stayed below the threshold. */
    async waitForQuiet(ms = 300, timeoutMs = 30_000) {
      const need = Math.round((ms / 1000) * RATE);
      const give = frames + Math.round((timeoutMs / 1000) * RATE);
      let quietSince = frames;
      for (let scanned = frames; ; ) {
        await grown(scanned);
        for (; scanned < frames; scanned++) if (level[scanned] >= SOUND_THRESHOLD) quietSince = scanned + 1;
        if (scanned - quietSince >= need) return;
        if (scanned > give) throw new Error(`the sink did not fall quiet for ${ms} ms`);
        if (child.exitCode !== null) throw new Error(`parec ended: ${errors}`);
      }
    },
    async stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      await exited;
    },
  };
  // The monitor delivers nothing for about a second after the stream opens.
  const deadline = Date.now() + 30_000;
  while (frames < RATE / 2) {
    if (child.exitCode !== null) throw new Error(`parec ended: ${errors}`);
    if (Date.now() > deadline) {
      await monitor.stop();
      throw new Error("the sink's monitor delivered no audio within 30 s");
    }
    await grown(RATE / 2, 1_000);
  }
  return monitor;
}
