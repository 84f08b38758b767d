// Key-to-sound latency of sonitap-core.exe under Wine: send-keys.exe presses a key with
// SendInput every --gap-ms and tells the system time of each press (Wine reads Linux's
// clock). The sink's monitor is dated the same way: every few milliseconds the recorded
// length is noted against the clock, and the earliest-arriving note fixes when frame 0 was
// played. A press's sound is the first loud frame after it. The recording path's own delay
// inside parec (10 ms asked for) is not calibrated here, as keylatency does for the Linux
// program, so the figures may read up to that much short.
//
// Usage: node bench/program/wine-latency.mjs --windows-build <dir> [--presses 40] [--gap-ms 400]

import { join } from "node:path";
import { fmt, machine, parseArgs, percentile } from "./common.mjs";
import { startDesktop } from "../../e2e/harness.mjs";
import { recordMonitor } from "../../e2e/program-support/monitor.mjs";
import { startWine } from "../../e2e/windows/wine.mjs";

const options = parseArgs();
const build = options["windows-build"] ?? "build-windows";
const presses = Number(options.presses ?? 40);
const gapMs = Number(options["gap-ms"] ?? 400);

const desktop = await startDesktop({ audio: true });
let monitor, wine;
try {
  monitor = await recordMonitor(desktop);
  wine = await startWine(desktop);
  const core = wine.start(join(build, "src", "windows", "sonitap-core.exe"));
  const ready = await core.waitForLine(/^sonitap-core: playing key sounds/, 120_000);
  await monitor.waitForQuiet();
  // When frame 0 reached the sink, by the clock: the least-delayed reading.
  let frameZeroMs = Infinity;
  const clock = setInterval(() => {
    frameZeroMs = Math.min(frameZeroMs, Date.now() - (monitor.position() / monitor.rate) * 1000);
  }, 2);
  const marks = [];
  const pressedAtMs = [];
  const keys = Array.from({ length: presses + 2 }, () => "41");  // the first two warm up
  const sent = await wine.run(join(build, "tests", "windows", "send-keys.exe"), ["--gap", String(gapMs), ...keys], {
    onLine: (line) => {
      const [word, , ns] = line.split(" ");
      if (word !== "pressed") return;
      marks.push(monitor.position());
      pressedAtMs.push(Number(BigInt(ns) / 1000n) / 1000);
    },
    timeoutMs: (presses + 2) * (gapMs + 200) + 60_000,
  });
  if (sent.code !== 0) throw new Error(`send-keys failed: ${sent.stderr}`);
  await monitor.waitForAudio(marks.at(-1), 500);
  clearInterval(clock);
  const frameOf = (ms) => Math.max(0, Math.round(((ms - frameZeroMs) / 1000) * monitor.rate));
  const latencies = [];
  for (let i = 2; i < marks.length; i++) {
    const from = frameOf(pressedAtMs[i]);
    const end = i + 1 < marks.length ? frameOf(pressedAtMs[i + 1]) : monitor.position();
    const onset = await monitor.waitForSound(from, { withinMs: ((end - from) / monitor.rate) * 1000 });
    if (onset >= 0) latencies.push(((onset - from) / monitor.rate) * 1000);
  }
  console.log(ready);
  console.log(`${machine()}`);
  console.log(
    `press to sound under Wine (${latencies.length} of ${marks.length - 2} presses heard, every ${gapMs} ms): ` +
      `median ${fmt(percentile(latencies, 0.5))} ms, p90 ${fmt(percentile(latencies, 0.9))} ms, ` +
      `min ${fmt(Math.min(...latencies))} ms, max ${fmt(Math.max(...latencies))} ms`,
  );
} finally {
  await wine?.stop();
  monitor?.stop();
  await desktop.stop();
}
