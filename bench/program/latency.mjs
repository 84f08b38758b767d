// Key-to-sound latency of the whole program: XTEST key presses made while another
// application has the focus, timed to their sound at the sink's monitor by the keylatency
// probe, and broken down into stages with the probe's own RECORD client and the main
// page's trace.
//
// Usage: node bench/program/latency.mjs --build <dir> [--presses 60] [--facility active|webaudio|both]
//          [--window background|focused|minimised|hidden]
//   active: whatever audio facility the page picks (the host's native output when offered);
//   webaudio: the web engine's own Web Audio (the native channel hidden from the page);
//   both (default): the active one and, when that is the native output, Web Audio after it.
// --window: the main window's state while the keys are pressed (window-states.mjs);
//   background (another program focused) by default.

import { fmt, machine, parseArgs, percentile, runTool, startSession, useBuild } from "./common.mjs";
import { STATE_LABELS, enterWindowState } from "./window-states.mjs";

const options = parseArgs();
const build = useBuild(options.build ?? "build");
const presses = Number(options.presses ?? 60);
const which = options.facility ?? "both";
const windowState = options.window ?? "background";
if (!STATE_LABELS[windowState]) throw new Error(`unknown --window "${windowState}"; one of ${Object.keys(STATE_LABELS).join(", ")}`);
const WINDOW_MS = 250;

const FACILITY_NAMES = { native: "the host's native audio output", webaudio: "WebKit's Web Audio" };

/** Page time (ms since the epoch, whole milliseconds) to the probe's monotonic ns. */
const pageToMonotonic = (pageMs, clockNs) => (pageMs + 0.5) * 1e6 - clockNs;

async function measure({ webAudio }) {
  const session = await startSession({ webAudio, env: options.env, css: options["page-css"] });
  try {
    const { desktop } = session;
    if (windowState !== "background") await enterWindowState(session, windowState);
    const output = await runTool(desktop, build.tool("keylatency"), [
      "--source", desktop.monitor, "--sink", desktop.sink, "--presses", presses,
      "--window-ms", WINDOW_MS, "--trace", 1,
    ]);
    const trace = await session.trace();
    return { output, trace };
  } finally {
    await session.stop();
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
  const stages = { deliver: [], page: [], start: [], sink: [], total: [] };
  for (const row of rows) {
    const until = row.t + WINDOW_MS * 1e6;
    const key = firstAfter(keys, row.t, until);
    const start = key === undefined ? undefined : firstAfter(starts, key, until);
    if (row.record >= 0) stages.deliver.push((row.record - row.t) / 1e6);
    if (key !== undefined && row.record >= 0) stages.page.push((key - row.record) / 1e6);
    if (key !== undefined && start !== undefined) stages.start.push((start - key) / 1e6);
    if (start !== undefined && row.sound >= 0) stages.sink.push((row.sound - start) / 1e6);
    if (row.sound >= 0) stages.total.push((row.sound - row.t) / 1e6);
  }
  return { rows, stages, summary: output.split("\n").filter((l) => /^(presses|key-to-sound|X server)/.test(l)) };
}

function report(facility, { rows, stages, summary }) {
  const total = stages.total;
  const missed = rows.filter((r) => r.sound < 0).length;
  console.log(`\nKey-to-sound latency through ${FACILITY_NAMES[facility] ?? facility}, ${STATE_LABELS[windowState]}: ${rows.length} presses, one every 400-450 ms`);
  console.log(
    `  median ${fmt(percentile(total, 0.5))} ms   p90 ${fmt(percentile(total, 0.9))} ms   ` +
      `min ${fmt(Math.min(...total))} ms   max ${fmt(Math.max(...total))} ms   missed ${missed} of ${rows.length}`,
  );
  console.log(`  probe: ${summary[0] ?? "no summary"}`);
  console.log("  where the time goes (median and p90 per stage; page times have 1 ms resolution):");
  for (const [name, label] of [
    ["deliver", "key press at the X server -> global listener (RECORD)"],
    ["page", "global listener -> page's key handler"],
    ["start", "page's key handler -> sound started"],
    ["sink", "sound started -> heard at the sink"],
  ]) {
    const v = stages[name];
    console.log(`    ${label.padEnd(56)} ${fmt(percentile(v, 0.5), 2).padStart(7)} ${fmt(percentile(v, 0.9), 2).padStart(7)} ms  (${v.length})`);
  }
}

console.log(`Machine: ${machine()}`);
const runs = [];
const first = await measure({ webAudio: which === "webaudio" });
runs.push(first);
if (which === "both" && first.trace.facility === "native") runs.push(await measure({ webAudio: true }));
for (const run of runs) report(run.trace.facility, analyse(run));
console.log(`\nMachine after the runs: ${machine()}`);
