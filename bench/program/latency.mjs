// Key-to-sound latency of the whole program: XTEST key presses made while another
// application has the focus, timed to their sound at the sink's monitor by the keylatency
// probe, and broken down into stages with the probe's own RECORD client and the main
// page's trace.
//
// Usage: node bench/program/latency.mjs --build <dir> [--presses 60]
//          [--facility active|page|webaudio|both|paths] [--busy-page]
//          [--window background|focused|minimised|hidden] [--server pulseaudio|pipewire]
//          [--gap-ms 400] [--pack]
//   active: whatever audio facility the page picks (the host's native output when offered,
//     the host playing captured keys itself);
//   page: the native output with the page playing every key (the host refused its table);
//   webaudio: the web engine's own Web Audio (the native channel hidden from the page);
//   both (default): the active one and, when that is the native output, Web Audio after it;
//   paths: the active one, then the page playing keys, in one run.
//   --busy-page: the test build's hook holds the page's main thread for 300 ms at a time,
//     100 ms free in between, while the keys are pressed.
//   --window: the main window's state while the keys are pressed (window-states.mjs);
//     background (another program focused) by default.
//   --server: the desktop's sound server, PulseAudio (default) or PipeWire with its
//     PulseAudio service (pipewire-pulse).
//   --gap-ms: time between presses (400-450 ms by default: the stream rests in between).
//   --pack: a sound pack chosen (a slice of one recording per key) instead of the default
//     profile.

import { LONG, fmt, machine, parseArgs, percentile, runTool, startSession, useBuild } from "./common.mjs";
import { BENCH_PACK, chooseProfile, homeWithPack } from "./pack.mjs";
import { STATE_LABELS, enterWindowState } from "./window-states.mjs";
import { rmSync } from "node:fs";
import { focusWindow, pointInto } from "../../e2e/program-support/session.mjs";

const options = parseArgs();
const build = useBuild(options.build ?? "build");
const presses = Number(options.presses ?? 60);
const which = options.facility ?? "both";
const windowState = options.window ?? "background";
if (!STATE_LABELS[windowState]) throw new Error(`unknown --window "${windowState}"; one of ${Object.keys(STATE_LABELS).join(", ")}`);
const WINDOW_MS = 250;
const busyPage = options["busy-page"] !== undefined;
const soundServer = options.server ?? "pulseaudio";
const gapMs = Number(options["gap-ms"] ?? 400);
const withPack = options.pack !== undefined;

const FACILITY_NAMES = {
  host: "the host playing keys itself (native output)",
  native: "the page playing keys through the native output",
  webaudio: "WebKit's Web Audio",
};

/** Page time (ms since the epoch, whole milliseconds) to the probe's monotonic ns. */
const pageToMonotonic = (pageMs, clockNs) => (pageMs + 0.5) * 1e6 - clockNs;

async function measure({ webAudio, pagePlays = false }) {
  const home = withPack ? homeWithPack() : undefined;
  const session = await startSession({ webAudio, pagePlays, env: options.env, css: options["page-css"], soundServer, home });
  try {
    const { desktop, app } = session;
    if (withPack) {
      await chooseProfile(app, `pack:${BENCH_PACK}`);
      await app.waitForLine(/Sounds loaded for pack/, LONG);
      await focusWindow(desktop, session.other.id);
      await pointInto(desktop, session.other);
    }
    if (windowState !== "background") await enterWindowState(session, windowState);
    if (busyPage) await app.evaluate("main", "window.__sonitapTest.busyPage(300, 100), true", LONG);
    const output = await runTool(desktop, build.tool("keylatency"), [
      "--source", desktop.monitor, "--sink", desktop.sink, "--presses", presses,
      "--window-ms", Math.min(WINDOW_MS, gapMs), "--gap-ms", gapMs, "--trace", 1,
    ]);
    if (busyPage) await app.evaluate("main", "window.__sonitapTest.calmPage(), true", LONG);
    const trace = await session.trace();
    // The native output's own account: underruns while the keys were pressed, buffering now.
    trace.output = await app.evaluate(
      "main",
      `window.webkit?.messageHandlers?.sonitapAudio?.postMessage?.("time")?.then((r) => (typeof r === "string" ? JSON.parse(r) : r), () => null) ?? null`,
      LONG,
    );
    if (trace.facility === "native" && trace.played > 0) trace.facility = "host";
    return { output, trace };
  } finally {
    await session.stop();
    if (home) rmSync(home, { recursive: true, force: true });
  }
}

function analyse({ output, trace }) {
  const clock = Number(output.match(/^clock (-?\d+)$/m)?.[1]);
  const rows = [...output.matchAll(/^press (\d+) (-?\d+) (-?\d+) (-?\d+)$/gm)].map((m) => ({
    t: Number(m[2]),
    record: Number(m[3]),
    sound: Number(m[4]),
  }));
  const keys = trace.keys.map((ms) => pageToMonotonic(ms, clock));
  const starts = trace.starts.map((ms) => pageToMonotonic(ms, clock));
  const firstAfter = (list, from, until) => list.find((x) => x >= from - 1e6 && x < until);
  const stages = { deliver: [], page: [], start: [], sink: [], total: [], listenerToSink: [] };
  for (const row of rows) {
    const until = row.t + WINDOW_MS * 1e6;
    const key = firstAfter(keys, row.t, until);
    const start = key === undefined ? undefined : firstAfter(starts, key, until);
    if (row.record >= 0) stages.deliver.push((row.record - row.t) / 1e6);
    if (key !== undefined && row.record >= 0) stages.page.push((key - row.record) / 1e6);
    if (key !== undefined && start !== undefined) stages.start.push((start - key) / 1e6);
    if (start !== undefined && row.sound >= 0) stages.sink.push((row.sound - start) / 1e6);
    if (row.sound >= 0) stages.total.push((row.sound - row.t) / 1e6);
    if (row.sound >= 0 && row.record >= 0) stages.listenerToSink.push((row.sound - row.record) / 1e6);
  }
  return {
    rows,
    stages,
    played: trace.played ?? 0,
    output: trace.output,
    summary: output.split("\n").filter((l) => /^(presses|key-to-sound|X server)/.test(l)),
  };
}

function report(facility, { rows, stages, summary, played, output }) {
  const total = stages.total;
  const missed = rows.filter((r) => r.sound < 0).length;
  const state = busyPage ? ", the page busy 300 ms of every 400" : "";
  console.log(`\nKey-to-sound latency through ${FACILITY_NAMES[facility] ?? facility}, ${STATE_LABELS[windowState]}, ${soundServer}${withPack ? ", a pack chosen" : ""}: ${rows.length} presses, one every ${gapMs}-${gapMs + 50} ms${state}`);
  console.log(
    `  median ${fmt(percentile(total, 0.5))} ms   p90 ${fmt(percentile(total, 0.9))} ms   ` +
      `min ${fmt(Math.min(...total))} ms   max ${fmt(Math.max(...total))} ms   missed ${missed} of ${rows.length}`,
  );
  console.log(`  probe: ${summary[0] ?? "no summary"}`);
  if (output && typeof output.underruns === "number") {
    console.log(
      `  output: ${output.underruns} underruns (${output.audibleUnderruns} audible, ${output.renderUnderruns ?? 0} after our own render step ran late), ` +
        `rested ${output.rests ?? 0} times, buffering ${output.bufferFrames} frames (${fmt((output.bufferFrames / 44.1), 1)} ms) at the end`,
    );
  }
  console.log("  where the time goes (median and p90 per stage; page times have 1 ms resolution):");
  const host = facility === "host";
  if (host) console.log(`    the host sounded ${played} key presses itself (warm-up included)`);
  const rowsShown = host
    ? [
        ["deliver", "key press at the X server -> global listener (RECORD)"],
        ["listenerToSink", "global listener -> voice started -> heard at the sink"],
        ["page", "global listener -> page's key handler (count, light)"],
      ]
    : [
        ["deliver", "key press at the X server -> global listener (RECORD)"],
        ["page", "global listener -> page's key handler"],
        ["start", "page's key handler -> sound started"],
        ["sink", "sound started -> heard at the sink"],
      ];
  for (const [name, label] of rowsShown) {
    const v = stages[name];
    console.log(`    ${label.padEnd(56)} ${fmt(percentile(v, 0.5), 2).padStart(7)} ${fmt(percentile(v, 0.9), 2).padStart(7)} ms  (${v.length})`);
  }
}

console.log(`Machine: ${machine()}`);
const runs = [];
const first = await measure({ webAudio: which === "webaudio", pagePlays: which === "page" });
runs.push(first);
const nativeFirst = first.trace.facility === "native" || first.trace.facility === "host";
if (which === "both" && nativeFirst) runs.push(await measure({ webAudio: true }));
if (which === "paths" && nativeFirst) runs.push(await measure({ webAudio: false, pagePlays: true }));
for (const run of runs) report(run.trace.facility, analyse(run));
console.log(`\nMachine after the runs: ${machine()}`);
