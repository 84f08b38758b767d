// CPU and memory of the whole program: the host and every web process it started, read
// from /proc in each window state (see window-states.mjs), idle and while someone types
// 10 and 20 keys a second (in another application, or in the main window when it has the
// focus), and with the floating keyboard shown also while the pointer moves; memory after
// start and after rounds of key presses. Every reading is taken `--runs` times in a row;
// the summary table gives one row per state with the median and p90 of each activity.
//
// Usage: node bench/program/cpu-memory.mjs --build <dir> [--facility active|webaudio]
//          [--states background,focused,minimised,reduced,page-hidden,hidden] [--idle-s 30] [--typing-s 30]
//          [--typing-rates 10,20] [--pointer-s 30] [--runs 3] [--presses 10000]
//          [--press-rate 100] [--hold-ms 30] [--rounds 1] [--pss-minutes 0] [--om-loop]
//          [--server pulseaudio|pipewire]
// --om-loop: the Om background loop plays throughout (switched on in the settings tab).
// --pss-minutes N: in the first state, N minutes of typing 10 keys/s (keys held --hold-ms),
//   PSS by process read after every minute: whether memory levels off.

import { fmt, machine, memoryOf, cpuOver, parseArgs, percentile, runTool, soundServerPids, startSession, useBuild } from "./common.mjs";
import { STATE_LABELS, WINDOW_STATES, enterWindowState, leaveWindowState, movePointer, switchOn } from "./window-states.mjs";

const options = parseArgs();
const build = useBuild(options.build ?? "build");
const webAudio = options.facility === "webaudio";
const states = (options.states ?? WINDOW_STATES.join(",")).split(",").filter(Boolean);
const idleSeconds = Number(options["idle-s"] ?? 30);
const typingSeconds = Number(options["typing-s"] ?? 30);
const pointerSeconds = Number(options["pointer-s"] ?? 30);
const typingRates = String(options["typing-rates"] ?? "10,20").split(",").map(Number).filter((rate) => rate > 0);
const runs = Math.max(1, Number(options.runs ?? 3));
const presses = Number(options.presses ?? 10_000);
const pressRate = Number(options["press-rate"] ?? 100);
// How long each typed key is held: a typist's key stays down about 100 ms, and a held key
// shows its ripple.
const holdMs = Number(options["hold-ms"] ?? 30);
// Rounds of `presses`: memory read after each shows whether it levels off.
const rounds = Number(options.rounds ?? 1);
const pssMinutes = Number(options["pss-minutes"] ?? 0);
const SETTLE_MS = 10_000;
const STATE_SETTLE_MS = 3_000;

for (const state of states) {
  if (!WINDOW_STATES.includes(state)) throw new Error(`unknown state "${state}"; one of ${WINDOW_STATES.join(", ")}`);
}
// Entered in their fixed order: "hidden" cannot be left.
states.sort((a, b) => WINDOW_STATES.indexOf(a) - WINDOW_STATES.indexOf(b));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function memoryLines(label, rows) {
  const mb = (kb) => fmt(kb / 1024, 1);
  const total = rows.reduce((sum, r) => ({ rss: sum.rss + r.rss, pss: sum.pss + r.pss }), { rss: 0, pss: 0 });
  const parts = rows.map((r) => `${r.name} ${mb(r.rss)}/${mb(r.pss)}`).join(", ");
  return [`  ${label.padEnd(34)} RSS ${mb(total.rss).padStart(6)} MB   PSS ${mb(total.pss).padStart(6)} MB`, `      (RSS/PSS MB: ${parts})`];
}

/** "median (p90)" of one activity's runs. */
const spread = (values) => `${fmt(percentile(values, 0.5), 1)} (${fmt(percentile(values, 0.9), 1)})`;

function cpuRow(state, activity, cpu, server) {
  const parts = Object.entries(cpu.byName)
    .sort((a, b) => b[1] - a[1])
    .map(([name, percent]) => `${name} ${fmt(percent, 2)}`)
    .join(", ");
  return `  | ${STATE_LABELS[state].padEnd(36)} | ${`${activity} ${fmt(cpu.seconds, 0)} s`.padEnd(26)} | ${fmt(cpu.total, 2).padStart(7)} | ${fmt(server.total, 2).padStart(6)} | ${parts}`;
}

console.log(`Machine: ${machine()}`);
const session = await startSession({ webAudio, env: options.env, css: options["page-css"], soundServer: options.server });
try {
  const { app, desktop } = session;
  const facility = (await session.trace()).facility;
  const server = soundServerPids();
  if (options["om-loop"]) await switchOn(session, "settings", "Om Background Loop");
  await sleep(SETTLE_MS);
  const memory = [...memoryLines("memory after start", memoryOf(app.pid))];

  // Sampled together: the program's tree and the sound server it plays into.
  const both = async (ms, during) => {
    let serverCpu;
    const cpu = await cpuOver(app.pid, ms, async () => {
      serverCpu = await cpuOver(server, ms, during);
    });
    return [cpu, serverCpu];
  };
  const typing = (rate) => () =>
    runTool(desktop, build.tool("keytyper"), ["--presses", typingSeconds * rate, "--rate", rate, "--hold-ms", holdMs]);

  const rows = [];
  // state → activity → program totals of each run
  const summary = new Map();
  const measure = async (state, activity, ms, during) => {
    for (let run = 0; run < runs; run++) {
      const [cpu, server] = await both(ms, during);
      rows.push(cpuRow(state, activity, cpu, server));
      console.log(rows.at(-1));
      const byActivity = summary.get(state) ?? new Map();
      summary.set(state, byActivity.set(activity, [...(byActivity.get(activity) ?? []), cpu.total]));
    }
  };
  const activities = ["idle", ...typingRates.map((rate) => `typing ${rate} keys/s`), "pointer moving"];
  for (const state of states) {
    await enterWindowState(session, state);
    await sleep(STATE_SETTLE_MS);
    await measure(state, "idle", idleSeconds * 1000);
    for (const rate of typingRates) await measure(state, `typing ${rate} keys/s`, typingSeconds * 1000, typing(rate));
    if (state === "hidden") {
      await measure(state, "pointer moving", pointerSeconds * 1000, () => movePointer(desktop, pointerSeconds));
    }
    // Memory after many presses, read where the counter is drawn (the first state).
    if (state === states[0]) {
      for (let round = 1; round <= rounds; round++) {
        await runTool(desktop, build.tool("keytyper"), ["--presses", presses, "--rate", pressRate, "--hold-ms", 4]);
        await sleep(SETTLE_MS);
        const typed = await app.evaluate("main", `document.querySelector('[data-testid="stat-keystrokes"] .stat-value')?.textContent ?? null`);
        memory.push(...memoryLines(`memory after ${round * presses} more presses`, memoryOf(app.pid)));
        if (typed !== null) memory.push(`      (keystroke counter shows ${typed})`);
      }
      for (let minute = 1; minute <= pssMinutes; minute++) {
        await runTool(desktop, build.tool("keytyper"), ["--presses", 600, "--rate", 10, "--hold-ms", holdMs]);
        memory.push(...memoryLines(`minute ${minute} of typing 10 keys/s`, memoryOf(app.pid)));
        console.log(memory.at(-2));
      }
    }
    await leaveWindowState(session, state);
  }

  const om = options["om-loop"] ? ", Om loop playing" : "";
  console.log(`\nCPU of the program's process tree in % of one core, audio through ${facility === "native" ? "the host's native output" : "WebKit's Web Audio"}${om}:`);
  console.log(`  | ${"window state".padEnd(36)} | ${"activity".padEnd(26)} | program | server | by process`);
  console.log(`  |${"-".repeat(38)}|${"-".repeat(28)}|---------|--------|-----------`);
  for (const row of rows) console.log(row);
  console.log(`\nMedian (p90) of ${runs} run${runs === 1 ? "" : "s"} each, % of one core for the program's process tree:`);
  console.log(`  | ${"window state".padEnd(36)} | ${activities.map((a) => a.padEnd(17)).join(" | ")} |`);
  for (const [state, byActivity] of summary) {
    const cells = activities.map((a) => (byActivity.has(a) ? spread(byActivity.get(a)) : "").padEnd(17));
    console.log(`  | ${STATE_LABELS[state].padEnd(36)} | ${cells.join(" | ")} |`);
  }
  console.log("\nMemory of the program's process tree:");
  for (const line of memory) console.log(line);
} finally {
  await session.stop();
}
console.log(`\nMachine after the run: ${machine()}`);
