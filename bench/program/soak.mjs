// Soak: the whole program used steadily for a long time: the main window shown, the floating
// keyboard shown, typing at 10 keys/s with the pointer moving, a sound pack chosen every
// other minute and the output device switched between two sinks every minute. Each minute
// prints the program's memory (PSS of its process tree), its CPU and the sound server's, the
// output's underruns, the presses that made no sound, the GLib/GTK warnings the program
// printed, and the key-to-sound latency of a few probe presses at its end. At the end: PSS
// from minute 5 on against the 5 % flatness bound, the presses unheard and the warnings in
// all; the run fails when any of the three is off.
//
// Usage: node bench/program/soak.mjs --build <dir> [--minutes 10] [--rate 10]
//          [--server pulseaudio|pipewire] [--probes 8]

import { LONG, cpuOver, fmt, machine, memoryOf, parseArgs, percentile, runTool, soundServerPids, startSession, useBuild } from "./common.mjs";
import { movePointer, switchOn } from "./window-states.mjs";
import { BENCH_PACK as PACK, chooseProfile, homeWithPack } from "./pack.mjs";

const options = parseArgs();
const build = useBuild(options.build ?? "build");
const minutes = Number(options.minutes ?? 10);
const rate = Number(options.rate ?? 10);
const probes = Number(options.probes ?? 8);
const soundServer = options.server ?? "pulseaudio";
const PROBE_GAP_MS = 400;
const SINK_B = "sonitap_soak_b";
const FLAT_FROM_MINUTE = 5;
const FLAT_PERCENT = 5;
// What GLib's and GTK's loggers print for a warning or a critical ("Gtk-WARNING **: …").
const GLIB_WARNING = /-(WARNING|CRITICAL) \*\*|^\*\* \(.*\): (WARNING|CRITICAL) \*\*/;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Chooses the output device in SETTINGS as a user does; false when the row lacks it. */
function chooseOutput(app, name) {
  return app.evaluate(
    "main",
    `(async () => {
      document.querySelector('[data-tab="settings"]')?.click();
      const row = () => [...document.querySelectorAll("select")].find((s) =>
        document.getElementById(s.getAttribute("aria-labelledby"))?.textContent === "Output Device");
      for (let i = 0; i < 100 && !(row() && !row().disabled && [...row().options].some((o) => o.value === ${JSON.stringify(name)})); i++)
        await new Promise((r) => setTimeout(r, 100));
      const select = row();
      const listed = !!select && [...select.options].some((o) => o.value === ${JSON.stringify(name)});
      if (listed) {
        select.value = ${JSON.stringify(name)};
        select.dispatchEvent(new Event("change", { bubbles: true }));
      }
      document.querySelector('[data-tab="visualizer"]')?.click();
      return listed;
    })()`,
    LONG,
  );
}

/** The sink the program's stream ("Sonitap") plays on, as the sound server says. */
async function streamSink(desktop) {
  const sinks = new Map(
    (await desktop.run("pactl", ["list", "short", "sinks"])).stdout.trim().split("\n").map((l) => l.split("\t").slice(0, 2)),
  );
  const inputs = (await desktop.run("pactl", ["list", "sink-inputs"])).stdout.split(/^Sink Input #/m);
  const ours = inputs.find((block) => /^\s*media\.name = "Sonitap"$/m.test(block));
  const index = ours?.match(/^\s*Sink: (\d+)$/m)?.[1];
  return index === undefined ? "?" : sinks.get(index) ?? "?";
}

console.log(`Machine: ${machine()}`);
const session = await startSession({ env: options.env, soundServer, home: homeWithPack() });
let failed = false;
try {
  const { app, desktop } = session;
  const added = await desktop.run("pactl", ["load-module", "module-null-sink", `sink_name=${SINK_B}`, `sink_properties='device.description="Soak Headset"'`]);
  if (added.code !== 0) throw new Error(`cannot add the second sink: ${added.stderr}`);
  const sinks = [desktop.sink, SINK_B];
  await switchOn(session, "visual", "Floating Mini Keyboard");
  const server = soundServerPids();
  const outputState = () =>
    app.evaluate(
      "main",
      `window.webkit?.messageHandlers?.sonitapAudio?.postMessage?.("time")?.then((r) => (typeof r === "string" ? JSON.parse(r) : r), () => null) ?? null`,
      LONG,
    );
  const trace = async () => (await app.evaluate("main", "({ keys: window.__benchTrace.keys.length, starts: window.__benchTrace.starts.length })", LONG));
  // The profile is chosen as the panel would: through the profile card.
  const choose = async (profile) => {
    await chooseProfile(app, profile);
    await sleep(3000); // its samples load
  };
  const warnings = () => app.lines.filter((line) => GLIB_WARNING.test(line));

  console.log(
    `Soak: ${minutes} min, ${rate} keys/s with the pointer moving, main window and floating keyboard shown, ${soundServer}; ` +
      "a pack chosen every other minute, the output switched between two sinks every minute.",
  );
  console.log("  min  profile   sink              PSS MB   program %   server %   underruns (audible)   presses  unheard  warnings   latency median / p90 / max ms (probes)");
  const typingSeconds = 60 - (probes * PROBE_GAP_MS) / 1000 - 9;
  let before = await outputState();
  let warned = warnings().length;
  const rows = [];
  for (let minute = 1; minute <= minutes; minute++) {
    const pack = minute % 2 === 0;
    await choose(pack ? `pack:${PACK}` : "nadayoga");
    const sink = sinks[minute % 2];
    if (!(await chooseOutput(app, sink))) console.log(`       the Output Device row does not list ${sink}`);
    await sleep(2000); // the stream moves
    const playingOn = await streamSink(desktop);
    const t0 = await trace();
    const voices0 = before?.voicesStarted ?? 0;
    const presses = Math.round(typingSeconds * rate);
    let serverCpu;
    const cpu = await cpuOver(app.pid, typingSeconds * 1000, async () => {
      serverCpu = await cpuOver(server, typingSeconds * 1000, () =>
        Promise.all([
          runTool(desktop, build.tool("keytyper"), ["--presses", presses, "--rate", rate, "--hold-ms", 20]),
          movePointer(desktop, typingSeconds),
        ]),
      );
    });
    await sleep(1000);
    const after = await outputState();
    const t1 = await trace();
    // Every press sounds once: by the host (a started voice) or by the page (a started source).
    const sounded = (after?.voicesStarted ?? 0) - voices0 + (t1.starts - t0.starts);
    const unheard = Math.max(0, presses - sounded);
    // The probe listens on the sink the stream plays on; it fails when it could date none of
    // its presses (all masked); the minute's other figures still count.
    const probe = await runTool(desktop, build.tool("keylatency"), [
      "--source", `${playingOn === "?" ? sink : playingOn}.monitor`, "--sink", playingOn === "?" ? sink : playingOn,
      "--presses", probes, "--warmup", 1, "--gap-ms", PROBE_GAP_MS, "--window-ms", 250, "--trace", 1,
    ]).catch((error) => String(error.message));
    const latencies = [...probe.matchAll(/^press \d+ (-?\d+) -?\d+ (-?\d+)$/gm)]
      .filter((m) => Number(m[2]) >= 0)
      .map((m) => (Number(m[2]) - Number(m[1])) / 1e6);
    const memory = memoryOf(app.pid);
    const pss = memory.reduce((sum, r) => sum + r.pss, 0) / 1024;
    const underruns = (after?.underruns ?? 0) - (before?.underruns ?? 0);
    const audible = (after?.audibleUnderruns ?? 0) - (before?.audibleUnderruns ?? 0);
    const warnedNow = warnings().length;
    rows.push({ minute, pss, unheard, warnings: warnedNow - warned });
    console.log(
      `  ${String(minute).padStart(3)}  ${(pack ? "pack" : "built-in").padEnd(9)} ${playingOn.padEnd(16)} ${fmt(pss, 1).padStart(7)} ${fmt(cpu.total, 1).padStart(10)} ${fmt(serverCpu.total, 1).padStart(10)}` +
        `   ${String(underruns).padStart(9)} (${audible})${" ".repeat(8)} ${String(presses).padStart(7)} ${String(unheard).padStart(8)} ${String(warnedNow - warned).padStart(9)}` +
        `   ${fmt(percentile(latencies, 0.5))} / ${fmt(percentile(latencies, 0.9))} / ${fmt(Math.max(...latencies))} (${latencies.length} of ${probes})`,
    );
    // Which process a growth belongs to.
    console.log(`       PSS by process: ${memory.map((r) => `${r.name} ${fmt(r.pss / 1024, 1)}`).join(", ")}`);
    for (const line of warnings().slice(warned)) console.log(`       ${line}`);
    warned = warnedNow;
    before = after;
  }

  // The verdict: memory flat once warmed up, every press heard, no warning.
  const settled = rows.filter((r) => r.minute >= FLAT_FROM_MINUTE).map((r) => r.pss);
  const unheard = rows.reduce((sum, r) => sum + r.unheard, 0);
  const warningCount = rows.reduce((sum, r) => sum + r.warnings, 0);
  console.log("");
  if (settled.length > 0) {
    const spread = (100 * (Math.max(...settled) - Math.min(...settled))) / settled[0];
    const flat = spread <= FLAT_PERCENT;
    failed ||= !flat;
    console.log(
      `PSS from minute ${FLAT_FROM_MINUTE} to ${minutes}: ${fmt(Math.min(...settled), 1)}–${fmt(Math.max(...settled), 1)} MB, ` +
        `spread ${fmt(spread, 1)} % of minute ${FLAT_FROM_MINUTE}'s (bound ${FLAT_PERCENT} %): ${flat ? "flat" : "NOT FLAT"}`,
    );
  } else {
    console.log(`PSS flatness is judged from minute ${FLAT_FROM_MINUTE}: run at least ${FLAT_FROM_MINUTE} minutes.`);
  }
  failed ||= unheard > 0 || warningCount > 0;
  console.log(`Presses unheard: ${unheard}. GLib/GTK warnings: ${warningCount}.`);
} finally {
  await session.stop();
}
console.log(`\nMachine after the run: ${machine()}`);
process.exit(failed ? 1 : 0);
