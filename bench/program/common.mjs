// Shared by the whole-program benchmarks: a private desktop with a sound server, the test
// build of the program on it with a tracing script in its main page, another application
// holding the focus, and readings of the program's process tree from /proc.
//
// Every benchmark starts its own processes through the desktop test harness, which ends
// them by PID (also when the benchmark fails).

import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { spawn } from "node:child_process";
import { startApp, startDesktop, waitFor } from "../../e2e/harness.mjs";
import { focusWindow, pointInto, startOtherApp } from "../../e2e/program-support/session.mjs";

export const LONG = 180_000;

/**
 * Command-line options "--name value" (and bare "--flag") into an object. Every
 * "--app-env NAME=VALUE" goes into `env`, the program's extra environment (to try a web
 * engine switch, say, without rebuilding); "--page-css TEXT" is added to the main page's
 * styles.
 */
export function parseArgs(argv = process.argv.slice(2)) {
  const options = { env: {} };
  for (let i = 0; i < argv.length; i++) {
    const name = argv[i].replace(/^--/, "");
    const value = argv[i + 1] !== undefined && !argv[i + 1].startsWith("--") ? argv[++i] : "1";
    if (name === "app-env") {
      const at = value.indexOf("=");
      options.env[value.slice(0, at)] = value.slice(at + 1);
    } else {
      options[name] = value;
    }
  }
  return options;
}

/**
 * Points the harness at the build: SONITAP_BINARY is <build>/sonitap, wherever CMake put
 * the executables (the build folder itself or its src/ folder).
 */
export function useBuild(buildDir) {
  const dir = resolve(buildDir);
  const binary = [join(dir, "sonitap"), join(dir, "src", "sonitap")].find((p) => existsSync(`${p}-test`));
  if (!binary) throw new Error(`no sonitap-test in ${dir} or ${dir}/src: build the program first`);
  process.env.SONITAP_BINARY = binary;
  const tool = (name) => {
    const path = join(dir, "bench", "latency", name);
    if (!existsSync(path)) throw new Error(`no ${path}: cmake --build ${dir} --target ${name}`);
    return path;
  };
  return { dir, binary, tool };
}

/**
 * The main page's trace, window.__benchTrace, in page time (ms since the epoch, as the page
 * reads it: performance.timeOrigin + performance.now(), which the web engine rounds to
 * whole milliseconds):
 *   keys: arrival of every "global-key" keydown, before the page's own handlers run;
 *   starts: every sound the engine starts (a started source on Web Audio, a batch carrying
 *     a start command on the host's native output);
 *   marks: rendererReady, soundsLoaded (the active profile's samples decoded);
 *   facility: "native" or "webaudio".
 * With `webAudio` the host's native audio channel is hidden from the page, which then
 * falls back to the web engine's own Web Audio: the figures before the native output.
 * With `pagePlays` the host is refused the page's key sound table, so the page plays every
 * key through the native output itself: the figures before the host played keys.
 *   played: how many "global-key" keydowns the host had already sounded.
 * `css` is added to the main page's styles (to try a change of the look's cost).
 */
export function traceScript({ webAudio = false, css = "", pagePlays = false } = {}) {
  return `(() => {
  if (/[?&]overlay=/.test(location.search)) return;
  if (${JSON.stringify(css)}) {
    addEventListener("DOMContentLoaded", () => {
      const style = document.createElement("style");
      style.textContent = ${JSON.stringify(css)};
      document.head.append(style);
    });
  }
  const now = () => performance.timeOrigin + performance.now();
  const trace = (window.__benchTrace = { keys: [], starts: [], marks: {}, facility: "webaudio", played: 0 });
  const api = window.__SONITAP__;
  api?.listen("global-key", (p) => {
    if (p && p.type === "keydown") trace.keys.push(now());
    if (p && p.type === "keydown" && p.played) trace.played++;
  });
  api?.listen("renderer-ready", () => { trace.marks.rendererReady ??= now(); });
  const log = console.log;
  console.log = function (...args) {
    if (typeof args[0] === "string" && args[0].startsWith("[useBrimtone] Sounds loaded")) trace.marks.soundsLoaded ??= now();
    return log.apply(this, args);
  };
  const native = window.webkit?.messageHandlers?.sonitapAudio;
  if (native && typeof native.postMessage === "function") {
    if (${webAudio}) {
      native.postMessage = undefined;
    } else {
      trace.facility = "native";
      const post = native.postMessage;
      native.postMessage = function (message) {
        if (${pagePlays} && typeof message === "string" && message.startsWith("keys ")) {
          return Promise.reject(new Error("the benchmark keeps key sounds in the page"));
        }
        if (typeof message === "string" && /(^|\\n)start /.test(message)) trace.starts.push(now());
        return post.call(this, message);
      };
    }
  }
  for (const Node of [window.AudioBufferSourceNode, window.OscillatorNode]) {
    if (!Node) continue;
    const start = Node.prototype.start;
    Node.prototype.start = function (...args) {
      trace.starts.push(now());
      return start.apply(this, args);
    };
  }
})();`;
}

/**
 * A desktop with a sound server, the program started on it (test build, traced) and
 * another application with the focus and the pointer. Resolves once the program has
 * announced "renderer-ready" and loaded its profile's samples. `soundServer`: "pulseaudio"
 * (default) or "pipewire" (with its PulseAudio service); `home`: the program's home folder
 * (a fresh one by default).
 */
export async function startSession({ webAudio = false, env = {}, css = "", pagePlays = false, soundServer, home } = {}) {
  const desktop = await startDesktop({ audio: true, soundServer, width: 1600, height: 1000 });
  let app, other;
  const stop = async () => {
    await other?.stop();
    await app?.stop();
    await desktop.stop();
  };
  try {
    other = await startOtherApp(desktop, { x: 1420, y: 40, width: 160, height: 200 });
    const spawnedAt = Date.now();
    app = await startApp(desktop, { script: traceScript({ webAudio, css, pagePlays }), env, home });
    await app.waitForRendererReady(LONG);
    await app.waitForLine(/Sounds loaded for profile/, LONG);
    // The main window comes forward at start: give the focus back to the other application.
    await focusWindow(desktop, other.id);
    await pointInto(desktop, other);
    const trace = () => app.evaluate("main", "window.__benchTrace", LONG);
    return { desktop, app, other, stop, trace, spawnedAt };
  } catch (error) {
    await stop();
    throw error;
  }
}

/**
 * Runs a tool on the desktop (its DISPLAY and sound server) and returns its stdout; an
 * aborted `signal` ends it early.
 */
export function runTool(desktop, path, args, { timeoutMs = 30 * 60_000, signal } = {}) {
  return new Promise((resolvePromise, reject) => {
    const child = spawn(path, args.map(String), { env: desktop.env, stdio: ["ignore", "pipe", "pipe"], signal });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (d) => (stdout += d));
    child.stderr.on("data", (d) => (stderr += d));
    const timer = setTimeout(() => child.kill("SIGKILL"), timeoutMs);
    child.on("error", (error) => (error.name === "AbortError" ? undefined : reject(error)));
    child.on("close", (code) => {
      clearTimeout(timer);
      if (signal?.aborted) resolvePromise(stdout);
      else if (code !== 0) reject(new Error(`${path} exited with ${code}\n${stderr}${stdout}`));
      else resolvePromise(stdout);
    });
  });
}

// ---- the process tree in /proc ----

function readStat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, "utf8");
    const close = text.lastIndexOf(")");
    const name = text.slice(text.indexOf("(") + 1, close);
    const fields = text.slice(close + 2).split(" ");
    // Fields after the name, from "state" (field 3): ppid is 4, utime 14, stime 15.
    return { pid, name, ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) };
  } catch {
    return null;
  }
}

/** `root` (a pid or a list of them) and all descendants alive now: [{ pid, name, ppid, ticks }]. */
export function processTree(root) {
  const all = readdirSync("/proc").filter((d) => /^\d+$/.test(d)).map(Number).map(readStat).filter(Boolean);
  const tree = [];
  const wanted = new Set([root].flat());
  for (let grew = true; grew; ) {
    grew = false;
    for (const p of all) {
      if (!wanted.has(p.pid) && wanted.has(p.ppid)) {
        wanted.add(p.pid);
        grew = true;
      }
    }
  }
  for (const p of all) if (wanted.has(p.pid)) tree.push(p);
  return tree;
}

const CLOCK_TICKS = 100; // USER_HZ on Linux

/**
 * CPU used by the process tree of `root` over `ms`, in percent of one core, in total and
 * per process name (processes that appear meanwhile count from their start).
 */
export async function cpuOver(root, ms, during = () => new Promise((r) => setTimeout(r, ms))) {
  const before = new Map(processTree(root).map((p) => [p.pid, p.ticks]));
  const t0 = process.hrtime.bigint();
  await during();
  const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
  const byName = {};
  let total = 0;
  for (const p of processTree(root)) {
    const used = p.ticks - (before.get(p.pid) ?? 0);
    total += used;
    byName[p.name] = (byName[p.name] ?? 0) + used;
  }
  const percent = (ticks) => (100 * ticks) / CLOCK_TICKS / seconds;
  return {
    seconds,
    total: percent(total),
    byName: Object.fromEntries(Object.entries(byName).map(([n, t]) => [n, percent(t)])),
  };
}

/** RSS and PSS (kB) of every process of the tree of `root`, from smaps_rollup. */
export function memoryOf(root) {
  const rows = [];
  for (const p of processTree(root)) {
    try {
      const text = readFileSync(`/proc/${p.pid}/smaps_rollup`, "utf8");
      const field = (name) => Number(text.match(new RegExp(`^${name}:\\s+(\\d+) kB`, "m"))?.[1] ?? 0);
      rows.push({ pid: p.pid, name: p.name, rss: field("Rss"), pss: field("Pss") });
    } catch {
      /* gone meanwhile */
    }
  }
  return rows;
}

const SOUND_SERVER_PROCESSES = ["pulseaudio", "pipewire", "pipewire-pulse", "wireplumber"];

/** The program's sound server: the harness's pulseaudio, or pipewire with its services. */
export function soundServerPids() {
  return processTree(process.pid)
    .filter((p) => p.ppid === process.pid && SOUND_SERVER_PROCESSES.includes(p.name))
    .map((p) => p.pid);
}

// ---- figures ----

export function percentile(values, p) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const pos = p * (sorted.length - 1);
  const lo = Math.floor(pos);
  const hi = Math.min(lo + 1, sorted.length - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (pos - lo);
}

export const fmt = (n, digits = 1) => (Number.isFinite(n) ? n.toFixed(digits) : "–");

/** The machine, for the record: cores, CPU model, load. */
export function machine() {
  const cpu = readFileSync("/proc/cpuinfo", "utf8").match(/^model name\s*:\s*(.*)$/m)?.[1] ?? "unknown CPU";
  const cores = readFileSync("/proc/cpuinfo", "utf8").match(/^processor\s*:/gm)?.length ?? 0;
  const load = readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
  return `${cores} cores, ${cpu}, load average ${load}`;
}

export { waitFor };
