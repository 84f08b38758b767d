// Soak: the whole program typed at steadily for a long time, with the pointer moving, and
// a sound pack chosen every other minute. Each minute prints the program's memory (PSS of
// its process tree), its CPU and the sound server's, the output's underruns, the presses
// that made no sound, and the key-to-sound latency of a few probe presses at its end.
//
// Usage: node bench/program/soak.mjs --build <dir> [--minutes 10] [--rate 20]
//          [--server pulseaudio|pipewire] [--probes 8]

import { LONG, cpuOver, fmt, machine, memoryOf, parseArgs, percentile, runTool, soundServerPids, startSession, useBuild } from "./common.mjs";
import { movePointer } from "./window-states.mjs";
import { BENCH_PACK as PACK, chooseProfile, homeWithPack } from "./pack.mjs";

const options = parseArgs();
const build = useBuild(options.build ?? "build");
const minutes = Number(options.minutes ?? 10);
const rate = Number(options.rate ?? 20);
const probes = Number(options.probes ?? 8);
const soundServer = options.server ?? "pulseaudio";
const PROBE_GAP_MS = 400;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

console.log(`Machine: ${machine()}`);
const session = await startSession({ env: options.env, soundServer, home: homeWithPack() });
try {
  const { app, desktop } = session;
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

  console.log(`Soak: ${minutes} min, ${rate} keys/s with the pointer moving, ${soundServer}; a pack chosen every other minute.`);
  console.log("  min  profile    PSS MB   program %   server %   underruns (audible)   presses  unheard   latency median / p90 / max ms (probes)");
  const typingSeconds = 60 - (probes * PROBE_GAP_MS) / 1000 - 6;
  let before = await outputState();
  for (let minute = 1; minute <= minutes; minute++) {
    const pack = minute % 2 === 0;
    await choose(pack ? `pack:${PACK}` : "nadayoga");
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
    // The probe fails when it could date none of its presses (all masked); the minute's
    // other figures still count.
    const probe = await runTool(desktop, build.tool("keylatency"), [
      "--source", desktop.monitor, "--sink", desktop.sink, "--presses", probes, "--warmup", 1,
      "--gap-ms", PROBE_GAP_MS, "--window-ms", 250, "--trace", 1,
    ]).catch((error) => String(error.message));
    const latencies = [...probe.matchAll(/^press \d+ (-?\d+) -?\d+ (-?\d+)$/gm)]
      .filter((m) => Number(m[2]) >= 0)
      .map((m) => (Number(m[2]) - Number(m[1])) / 1e6);
    const memory = memoryOf(app.pid);
    const pss = memory.reduce((sum, r) => sum + r.pss, 0) / 1024;
    const underruns = (after?.underruns ?? 0) - (before?.underruns ?? 0);
    const audible = (after?.audibleUnderruns ?? 0) - (before?.audibleUnderruns ?? 0);
    console.log(
      `  ${String(minute).padStart(3)}  ${(pack ? "pack" : "built-in").padEnd(9)} ${fmt(pss, 1).padStart(7)} ${fmt(cpu.total, 1).padStart(10)} ${fmt(serverCpu.total, 1).padStart(10)}` +
        `   ${String(underruns).padStart(9)} (${audible})${" ".repeat(8)} ${String(presses).padStart(7)} ${String(unheard).padStart(8)}` +
        `   ${fmt(percentile(latencies, 0.5))} / ${fmt(percentile(latencies, 0.9))} / ${fmt(Math.max(...latencies))} (${latencies.length} of ${probes})`,
    );
    // Which process a growth belongs to.
    console.log(`       PSS by process: ${memory.map((r) => `${r.name} ${fmt(r.pss / 1024, 1)}`).join(", ")}`);
    before = after;
  }
} finally {
  await session.stop();
}
console.log(`\nMachine after the run: ${machine()}`);
