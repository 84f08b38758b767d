// CPU and memory of the whole program: the host and every web process it started, read
// from /proc while it idles, while someone types 10 keys a second in another application,
// and before and after 10 000 key presses.
//
// Usage: node bench/program/cpu-memory.mjs --build <dir> [--facility active|webaudio]
//          [--idle-s 60] [--typing-s 30] [--presses 10000] [--press-rate 100] [--rounds 1]

import { fmt, machine, memoryOf, cpuOver, parseArgs, runTool, soundServerPid, startSession, useBuild } from "./common.mjs";

const options = parseArgs();
const build = useBuild(options.build ?? "build");
const webAudio = options.facility === "webaudio";
const idleSeconds = Number(options["idle-s"] ?? 60);
const typingSeconds = Number(options["typing-s"] ?? 30);
const presses = Number(options.presses ?? 10_000);
const pressRate = Number(options["press-rate"] ?? 100);
// Rounds of `presses`: memory read after each shows whether it levels off.
const rounds = Number(options.rounds ?? 1);
const SETTLE_MS = 10_000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function cpuLine(label, cpu, server) {
  const parts = Object.entries(cpu.byName)
    .sort((a, b) => b[1] - a[1])
    .map(([name, percent]) => `${name} ${fmt(percent, 2)}`)
    .join(", ");
  return `  ${label.padEnd(34)} ${fmt(cpu.total, 2).padStart(6)} % of a core  (${parts}; sound server ${fmt(server.total, 2)})`;
}

function memoryLines(label, rows) {
  const mb = (kb) => fmt(kb / 1024, 1);
  const total = rows.reduce((sum, r) => ({ rss: sum.rss + r.rss, pss: sum.pss + r.pss }), { rss: 0, pss: 0 });
  const parts = rows.map((r) => `${r.name} ${mb(r.rss)}/${mb(r.pss)}`).join(", ");
  return [`  ${label.padEnd(34)} RSS ${mb(total.rss).padStart(6)} MB   PSS ${mb(total.pss).padStart(6)} MB`, `      (RSS/PSS MB: ${parts})`];
}

console.log(`Machine: ${machine()}`);
const session = await startSession({ webAudio, env: options.env, css: options["page-css"] });
try {
  const { app, desktop } = session;
  const facility = (await session.trace()).facility;
  const server = soundServerPid();
  await sleep(SETTLE_MS);
  const lines = [];
  lines.push(...memoryLines("memory after start", memoryOf(app.pid)));

  // Sampled together: the program's tree and the sound server it plays into.
  const both = async (ms, during) => {
    let serverCpu;
    const cpu = await cpuOver(app.pid, ms, async () => {
      serverCpu = await cpuOver(server, ms, during);
    });
    return [cpu, serverCpu];
  };
  const [idle, idleServer] = await both(idleSeconds * 1000);
  lines.push(cpuLine(`CPU idle for ${idleSeconds} s`, idle, idleServer));

  const typing = () => runTool(desktop, build.tool("keytyper"), ["--presses", typingSeconds * 10, "--rate", 10]);
  const [busy, busyServer] = await both(typingSeconds * 1000, typing);
  lines.push(cpuLine(`CPU typing 10 keys/s for ${typingSeconds} s`, busy, busyServer));

  for (let round = 1; round <= rounds; round++) {
    await runTool(desktop, build.tool("keytyper"), ["--presses", presses, "--rate", pressRate, "--hold-ms", 4]);
    await sleep(SETTLE_MS);
    const typed = await app.evaluate("main", `document.querySelector('[data-testid="stat-keystrokes"] .stat-value')?.textContent ?? null`);
    lines.push(...memoryLines(`memory after ${round * presses} more presses`, memoryOf(app.pid)));
    if (typed !== null) lines.push(`      (keystroke counter shows ${typed})`);
  }

  console.log(`\nCPU and memory of the program's process tree, audio through ${facility === "native" ? "the host's native output" : "WebKit's Web Audio"}:`);
  for (const line of lines) console.log(line);
} finally {
  await session.stop();
}
console.log(`\nMachine after the run: ${machine()}`);
