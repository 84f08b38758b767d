// Start-up of the whole program: from the process start to the main page's
// "renderer-ready", to the active profile's samples being decoded, and to the first key
// press that is heard. Keys are typed steadily from the moment the process starts (into
// another application, and into the program's own window once it takes the focus); the
// first sound on the sink marks when typing starts to sound.
//
// Usage: node bench/program/startup.mjs --build <dir> [--runs 3]
//   The first run starts with an empty home (first start ever), the others reuse it.

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp, startDesktop } from "../../e2e/harness.mjs";
import { recordMonitor } from "../../e2e/program-support/monitor.mjs";
import { startOtherApp } from "../../e2e/program-support/session.mjs";
import { LONG, fmt, machine, parseArgs, percentile, runTool, traceScript, useBuild } from "./common.mjs";

const options = parseArgs();
const build = useBuild(options.build ?? "build");
const runs = Number(options.runs ?? 3);
const TYPING_RATE = 20; // presses per second while the program starts

async function startOnce(desktop, monitor, home) {
  // The program is started while someone types: the sink's first sound after the start
  // is the first press the program answered.
  const stopTyping = new AbortController();
  const typist = runTool(desktop, build.tool("keytyper"), ["--presses", TYPING_RATE * 120, "--rate", TYPING_RATE], {
    signal: stopTyping.signal,
  });
  // The previous run's last sounds may still be on their way from the sink.
  await monitor.waitForQuiet(500);
  const mark = monitor.position();
  const startedAt = Date.now();
  const app = await startApp(desktop, { home, script: traceScript({ css: options["page-css"] }), env: options.env });
  try {
    const onset = await monitor.waitForSound(mark, { withinMs: 120_000 });
    await app.waitForRendererReady(LONG);
    await app.waitForLine(/Sounds loaded for profile/, LONG);
    const { marks } = await app.evaluate("main", "window.__benchTrace", LONG);
    return {
      rendererReady: (marks.rendererReady - startedAt) / 1000,
      soundsLoaded: (marks.soundsLoaded - startedAt) / 1000,
      // Frames count real time on the sink, from the start of the process.
      firstSound: onset < 0 ? NaN : (onset - mark) / monitor.rate,
    };
  } finally {
    stopTyping.abort();
    await typist;
    await app.stop();
  }
}

console.log(`Machine: ${machine()}`);
const home = mkdtempSync(join(tmpdir(), "sonitap-startup-"));
const desktop = await startDesktop({ audio: true, width: 1600, height: 1000 });
const results = [];
let monitor, other;
try {
  monitor = await recordMonitor(desktop);
  other = await startOtherApp(desktop, { x: 1420, y: 40, width: 160, height: 200 });
  for (let i = 0; i < runs; i++) results.push(await startOnce(desktop, monitor, home));
} finally {
  await other?.stop();
  await monitor?.stop();
  await desktop.stop();
  rmSync(home, { recursive: true, force: true });
}

console.log(`\nStart-up, seconds from the process start (${runs} runs, the first with an empty home):`);
console.log(`  ${"run".padEnd(8)} ${"renderer-ready".padStart(15)} ${"samples loaded".padStart(15)} ${"first key heard".padStart(16)}`);
results.forEach((r, i) =>
  console.log(`  ${String(i + 1).padEnd(8)} ${fmt(r.rendererReady, 2).padStart(15)} ${fmt(r.soundsLoaded, 2).padStart(15)} ${fmt(r.firstSound, 2).padStart(16)}`),
);
const median = (key) => fmt(percentile(results.map((r) => r[key]).filter(Number.isFinite), 0.5), 2);
console.log(`  ${"median".padEnd(8)} ${median("rendererReady").padStart(15)} ${median("soundsLoaded").padStart(15)} ${median("firstSound").padStart(16)}`);
console.log(`\nMachine after the runs: ${machine()}`);
