// Desktop test harness: a private X server with a window manager (and optionally a
// compositor and a private PulseAudio with a null sink), the Sonitap test binary started on
// it with a fresh home, and small X tool helpers. Every process is ended by its PID in
// stop(), and on process exit as a last resort, so a failing test leaves nothing behind.
//
//   import { after, test } from "node:test";
//   import { startDesktop, startApp, testBinary, waitFor, findWindows, xprop } from "./harness.mjs";
//
//   const desktop = await startDesktop({ compositor: false, audio: false });
//   after(() => desktop.stop());
//   const app = await startApp(desktop);                 // the test binary, fresh private HOME
//   after(() => app.stop());
//   await app.waitForLine(/CONSOLE LOG ready/, 60_000);  // page console lines arrive on stderr
//   const [main] = await waitFor(() => findWindows(desktop, { name: "^Sonitap$", pid: app.pid }));
//
// API
//   startDesktop({ compositor, audio, soundServer ("pulseaudio" | "pipewire"), width, height }) -> {
//     display: ":N", env (DISPLAY and, with audio, PULSE_SERVER / XDG_RUNTIME_DIR),
//     soundServer, the server started (its processes are children of this process),
//     startSoundServer() (with audio: "later", the sound server starts only then),
//     sink: "sonitap_null" | undefined, monitor: "sonitap_null.monitor" | undefined,
//     run(cmd, args, opts) -> Promise<{ code, stdout, stderr }>  (a command on this desktop),
//     stop() }
//   startApp(desktop, { binary, home, env, instanceKey, script, args }) -> {
//     pid, home, lines (stdout+stderr lines so far), waitForLine(regex, timeoutMs) -> match,
//     evaluate(label, source, timeoutMs) -> result of the JavaScript expression `source`
//       (awaited if a promise) in the page of window "main" or "mini-keyboard-overlay",
//     waitForRendererReady(timeoutMs) -> once the main page sent "renderer-ready",
//     waitForExit(timeoutMs) -> exit code, exited (null while running), stop() }
//     `script` runs in every page at document start, after the bridge (test build only).
//     binary defaults to testBinary(); home defaults to a new temporary folder (pass one
//     back in to restart with the same stored settings); instanceKey separates the
//     single-instance guard of this test from other runs (default: one key per desktop,
//     so a second startApp on the same desktop hands over to the first).
//   testBinary(), productBinary(): from env SONITAP_BINARY (<build>/sonitap).
//   waitFor(fn, timeoutMs = 30000, intervalMs = 100): resolves fn()'s first truthy value.
//   findWindows(desktop, { name, className, pid, visibleOnly }) -> [window id] (xdotool search,
//     all conditions; regex arguments; GTK's invisible leader window matches a pid too)
//   appWindow(desktop, app, label) -> window id of "main" or "mini-keyboard-overlay" (waits)
//   xprop(desktop, id, ...props) -> text;  windowGeometry(desktop, id) -> { x, y, width, height }
//   wmctrlList(desktop) -> [{ id, title }];  xdotool(desktop, ...args) -> stdout
//   pointAt(desktop, x, y): the pointer moved there (no move when it is there already)
//   pixel(desktop, x, y) -> "#rrggbb" of the screen at (x, y)
//   windowState(desktop, id) -> Set of _NET_WM_STATE atoms ("_NET_WM_STATE_ABOVE", ...)
//   isMapped(desktop, id) -> boolean (xwininfo "Map State: IsViewable")

import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, rmSync, mkdirSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";

const children = new Set();
process.on("exit", () => {
  for (const child of children) signal(child, "SIGKILL");
});

// A child started with its own process group (the app, whose web view runs helper
// processes) is signalled as a group, so its helpers end with it.
function signal(child, name) {
  try {
    process.kill(child.ownGroup ? -child.pid : child.pid, name);
  } catch {}
}

function track(child) {
  children.add(child);
  child.on("exit", () => children.delete(child));
  return child;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(fn, timeoutMs = 30_000, intervalMs = 100) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  for (;;) {
    try {
      const value = await fn();
      if (value && (!Array.isArray(value) || value.length > 0)) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`waitFor timed out after ${timeoutMs} ms: ${fn}` + (lastError ? `\n${lastError}` : ""));
    }
    await sleep(intervalMs);
  }
}

// Ends a child by PID and waits for it; escalates to SIGKILL after a grace period.
async function endProcess(child, graceMs = 5_000) {
  if (!child) return;
  if (child.exitCode !== null || child.signalCode !== null) {
    // The app itself is gone; its helpers may linger a moment longer.
    if (child.ownGroup) signal(child, "SIGKILL");
    return;
  }
  const exited = new Promise((resolve) => child.once("exit", resolve));
  signal(child, "SIGTERM");
  const timer = setTimeout(() => signal(child, "SIGKILL"), graceMs);
  await exited;
  clearTimeout(timer);
}

function run(cmd, args, { env, timeoutMs = 30_000, input } = {}) {
  return new Promise((resolve, reject) => {
    const child = track(spawn(cmd, args, { env, stdio: [input === undefined ? "ignore" : "pipe", "pipe", "pipe"] }));
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (d) => (stdout += d));
    child.stderr.on("data", (d) => (stderr += d));
    const timer = setTimeout(() => signal(child, "SIGKILL"), timeoutMs);
    child.on("error", (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.on("close", (code) => {
      clearTimeout(timer);
      resolve({ code, stdout, stderr });
    });
    if (input !== undefined) {
      child.stdin.on("error", () => {});
      child.stdin.end(input);
    }
  });
}

export async function startDesktop({
  compositor = false,
  audio = false,
  soundServer = "pulseaudio",
  width = 1920,
  height = 1080,
} = {}) {
  if (!["pulseaudio", "pipewire"].includes(soundServer)) throw new Error(`unknown sound server "${soundServer}"`);
  const started = [];
  const temp = mkdtempSync(join(tmpdir(), "sonitap-desktop-"));
  const stop = async () => {
    for (const child of started.reverse()) await endProcess(child);
    started.length = 0;
    rmSync(temp, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  };
  try {
    // Xvfb picks a free display itself and writes its number to fd 3.
    const xvfb = track(
      spawn("Xvfb", ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp", "-noreset"], {
        stdio: ["ignore", "ignore", "ignore", "pipe"],
      }),
    );
    started.push(xvfb);
    let timer;
    const number = await new Promise((resolve, reject) => {
      let text = "";
      xvfb.stdio[3].on("data", (d) => {
        text += d;
        if (text.includes("\n")) resolve(text.trim());
      });
      xvfb.on("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
      timer = setTimeout(() => reject(new Error("Xvfb did not report a display")), 30_000);
    }).finally(() => clearTimeout(timer));
    xvfb.stdio[3].destroy();
    const display = `:${number}`;
    // An X11 session of its own, even when started from a Wayland desktop: the program
    // would otherwise listen to the real keyboard instead of the private X server.
    const env = { ...process.env, DISPLAY: display, NO_AT_BRIDGE: "1", GDK_BACKEND: "x11", XDG_SESSION_TYPE: "x11" };
    delete env.WAYLAND_DISPLAY;

    const wm = track(spawn("openbox", ["--sm-disable"], { env, stdio: "ignore" }));
    started.push(wm);
    await waitFor(async () => (await run("wmctrl", ["-m"], { env })).code === 0, 30_000);

    if (compositor) {
      const xcompmgr = track(spawn("xcompmgr", [], { env, stdio: "ignore" }));
      started.push(xcompmgr);
      await sleep(300);
      if (xcompmgr.exitCode !== null) throw new Error("xcompmgr exited at start");
    }

    // A private sound server with a null sink: started at once with `audio: true`, or
    // with `audio: "later"` only when the test calls startSoundServer() (the program
    // then starts without one). PulseAudio, or PipeWire with its PulseAudio service.
    let sink, monitor;
    let startSoundServer = async () => {};
    if (audio) {
      const runtime = join(temp, "runtime");
      mkdirSync(join(runtime, "pulse"), { recursive: true, mode: 0o700 });
      const socket = join(runtime, "pulse", "native");
      Object.assign(env, {
        XDG_RUNTIME_DIR: runtime,
        PULSE_RUNTIME_PATH: join(runtime, "pulse"),
        PULSE_SERVER: `unix:${socket}`,
      });
      sink = "sonitap_null";
      monitor = `${sink}.monitor`;
      const startProcess = (cmd, args, extraEnv = {}) => {
        const child = track(spawn(cmd, args, { env: { ...env, HOME: temp, ...extraEnv }, stdio: "ignore" }));
        started.push(child);
        return child;
      };
      startSoundServer = async () => {
        if (soundServer === "pipewire") {
          // PipeWire, its session manager (which links streams to sinks and needs a D-Bus
          // session bus) and its PulseAudio service, all in this desktop's runtime folder.
          const bus = `unix:path=${join(runtime, "bus")}`;
          startProcess("dbus-daemon", ["--session", "--nofork", "--nopidfile", `--address=${bus}`]);
          await waitFor(() => existsSync(join(runtime, "bus")), 30_000);
          const session = { DBUS_SESSION_BUS_ADDRESS: bus };
          startProcess("pipewire", [], session);
          await waitFor(() => existsSync(join(runtime, "pipewire-0")), 30_000);
          startProcess("wireplumber", [], session);
          startProcess("pipewire-pulse", [], session);
          await waitFor(async () => (await run("pactl", ["info"], { env })).code === 0, 30_000);
          await run("pactl", ["load-module", "module-null-sink", `sink_name=${sink}`], { env });
          // The session manager links a stream only once it knows the sink.
          await waitFor(async () => (await run("pactl", ["list", "short", "sinks"], { env })).stdout.includes(sink), 30_000);
        } else {
          startProcess("pulseaudio", [
            "-n",
            "--daemonize=no",
            "--exit-idle-time=-1",
            "--disallow-exit",
            "--use-pid-file=no",
            "--log-target=stderr",
            `--load=module-null-sink sink_name=${sink}`,
            `--load=module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
          ]);
          await waitFor(async () => (await run("pactl", ["info"], { env })).code === 0, 30_000);
        }
        await run("pactl", ["set-default-sink", sink], { env });
      };
      if (audio !== "later") await startSoundServer();
    }

    return {
      display,
      number,
      env,
      sink,
      monitor,
      soundServer: audio ? soundServer : undefined,
      temp,
      run: (cmd, args, opts = {}) => run(cmd, args, { env, ...opts }),
      startSoundServer,
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

// Remote control of the pages: the test build runs this script in every page; it long-polls
// a loopback HTTP server of the test for JavaScript to evaluate and posts back the result.
function controlScript(port) {
  return `(() => {
  const label = /[?&]overlay=/.test(location.search) ? "mini-keyboard-overlay" : "main";
  const base = "http://127.0.0.1:${port}";
  window.__SONITAP__?.listen("renderer-ready", () => {
    window.__sonitapTestRendererReady = true;
  });
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  (async () => {
    for (;;) {
      let job = null;
      try {
        job = await (await fetch(base + "/next?window=" + label, { cache: "no-store" })).json();
      } catch {
        await pause(250);
        continue;
      }
      if (!job) continue;
      let result;
      try {
        result = { ok: true, value: await (0, eval)(job.source) };
      } catch (error) {
        result = { ok: false, error: String((error && error.message) || error) };
      }
      if (result.value === undefined) result.value = null;
      fetch(base + "/result", { method: "POST", body: JSON.stringify({ id: job.id, ...result }) }).catch(() => {});
    }
  })();
})();`;
}

async function startControl() {
  const queues = new Map(); // window label -> { jobs: [], waiting: [] }
  const pending = new Map(); // job id -> { resolve, reject }
  let lastId = 0;
  const queueOf = (label) => {
    if (!queues.has(label)) queues.set(label, { jobs: [], waiting: [] });
    return queues.get(label);
  };
  const cors = { "Access-Control-Allow-Origin": "*", "Content-Type": "application/json" };
  const server = createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    if (url.pathname === "/next") {
      const queue = queueOf(url.searchParams.get("window"));
      const answer = (job) => res.end(JSON.stringify(job ?? null));
      res.writeHead(200, cors);
      if (queue.jobs.length) return answer(queue.jobs.shift());
      const timer = setTimeout(() => {
        queue.waiting = queue.waiting.filter((w) => w !== waiter);
        answer(null);
      }, 15_000);
      const waiter = (job) => {
        clearTimeout(timer);
        answer(job);
      };
      queue.waiting.push(waiter);
      req.on("close", () => {
        clearTimeout(timer);
        queue.waiting = queue.waiting.filter((w) => w !== waiter);
      });
      return;
    }
    if (url.pathname === "/result" && req.method === "POST") {
      let body = "";
      req.on("data", (d) => (body += d));
      req.on("end", () => {
        res.writeHead(204, cors).end();
        try {
          const result = JSON.parse(body);
          const job = pending.get(result.id);
          if (!job) return;
          pending.delete(result.id);
          result.ok ? job.resolve(result.value) : job.reject(new Error(result.error));
        } catch {}
      });
      return;
    }
    res.writeHead(404, cors).end();
  });
  server.keepAliveTimeout = 1;
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    port: server.address().port,
    evaluate(label, source, timeoutMs = 30_000) {
      const id = ++lastId;
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          pending.delete(id);
          reject(new Error(`page "${label}" did not answer within ${timeoutMs} ms: ${source}`));
        }, timeoutMs);
        pending.set(id, {
          resolve: (v) => (clearTimeout(timer), resolve(v)),
          reject: (e) => (clearTimeout(timer), reject(e)),
        });
        const queue = queueOf(label);
        const job = { id, source };
        const waiter = queue.waiting.shift();
        waiter ? waiter(job) : queue.jobs.push(job);
      });
    },
    close() {
      server.closeAllConnections?.();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
}

export function productBinary() {
  const binary = process.env.SONITAP_BINARY;
  if (!binary) throw new Error("SONITAP_BINARY is not set (e2e/run-all.sh sets it to <build>/sonitap)");
  return binary;
}

// The test build sits next to the product: it writes the pages' console to stderr.
export function testBinary() {
  return join(dirname(productBinary()), "sonitap-test");
}

export async function startApp(desktop, { binary = testBinary(), home, env = {}, instanceKey, script = "", args = [] } = {}) {
  if (!existsSync(binary)) throw new Error(`no binary at ${binary}`);
  const control = await startControl();
  const ownHome = !home;
  home ??= mkdtempSync(join(tmpdir(), "sonitap-home-"));
  const childEnv = {
    ...desktop.env,
    HOME: home,
    XDG_DATA_HOME: join(home, ".local", "share"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_CONFIG_HOME: join(home, ".config"),
    // The test build keys its single-instance guard with this, so parallel test runs on
    // one machine never hand over to each other.
    SONITAP_TEST_INSTANCE_KEY: instanceKey ?? `${desktop.number}-${process.pid}`,
    MESA_SHADER_CACHE_DISABLE: "true",
    // Any GLib critical warning aborts the program, so a test sees it fail.
    G_DEBUG: "fatal-criticals",
    SONITAP_TEST_SCRIPT: `${controlScript(control.port)}\n${script}`,
    ...env,
  };
  const child = spawn(binary, args, { env: childEnv, stdio: ["ignore", "pipe", "pipe"], detached: true });
  child.ownGroup = true;
  track(child);
  const lines = [];
  const waiters = new Set();
  const onData = (stream) => {
    let rest = "";
    stream.on("data", (data) => {
      rest += data;
      const parts = rest.split("\n");
      rest = parts.pop();
      for (const line of parts) {
        lines.push(line);
        if (process.env.SONITAP_E2E_VERBOSE) console.error(`[app ${child.pid}] ${line}`);
        for (const waiter of waiters) waiter(line);
      }
    });
  };
  onData(child.stdout);
  onData(child.stderr);
  const exit = new Promise((resolve) => child.on("exit", (code, signal) => resolve(code ?? signal)));
  const app = {
    pid: child.pid,
    home,
    lines,
    exited: null,
    waitForLine(regex, timeoutMs = 30_000) {
      const found = lines.map((l) => l.match(regex)).find(Boolean);
      if (found) return Promise.resolve(found);
      return new Promise((resolve, reject) => {
        const waiter = (line) => {
          const m = line.match(regex);
          if (m) {
            cleanup();
            resolve(m);
          }
        };
        const timer = setTimeout(() => {
          cleanup();
          reject(new Error(`no line matching ${regex} within ${timeoutMs} ms; output:\n${lines.join("\n")}`));
        }, timeoutMs);
        const cleanup = () => {
          clearTimeout(timer);
          waiters.delete(waiter);
        };
        waiters.add(waiter);
      });
    },
    async waitForExit(timeoutMs = 30_000) {
      let timer;
      const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`app ${child.pid} still running after ${timeoutMs} ms`)), timeoutMs);
      });
      try {
        return await Promise.race([exit, timeout]);
      } finally {
        clearTimeout(timer);
      }
    },
    // Evaluates JavaScript (an expression; a promise is awaited) in the page of the window
    // "main" or "mini-keyboard-overlay" and resolves to its JSON-serialisable result.
    evaluate: (label, source, timeoutMs) => control.evaluate(label, source, timeoutMs),
    // Resolves once the main page has announced "renderer-ready": by then it has pushed its
    // start-up settings (capture, overlay, keep-on-close) to the host. Each question gets
    // 10 s and is then asked again: a question can go unanswered at start-up (once in about
    // ten starts), and one question must not use up the whole wait.
    waitForRendererReady: (timeoutMs = 120_000) =>
      waitFor(
        () => control.evaluate("main", "window.__sonitapTestRendererReady === true", Math.min(timeoutMs, 10_000)),
        timeoutMs,
        250,
      ),
    async stop() {
      await endProcess(child);
      await control.close();
      // The web view's helper processes may still be writing caches for a moment.
      if (ownHome) rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    },
  };
  exit.then((code) => (app.exited = code));
  return app;
}

export async function xdotool(desktop, ...args) {
  const { stdout } = await desktop.run("xdotool", args.map(String));
  return stdout.trim();
}

/**
 * Moves the pointer to `x`, `y` and waits until it is there. Told to move where the pointer
 * already is, "xdotool mousemove --sync" waits about 15 s for a motion that never comes
 * (with any key the test holds still down), so that move is skipped.
 */
export async function pointAt(desktop, x, y) {
  const at = await xdotool(desktop, "getmouselocation", "--shell");
  if (at.includes(`X=${x}\n`) && at.includes(`Y=${y}\n`)) return;
  await xdotool(desktop, "mousemove", "--sync", x, y);
}

export async function findWindows(desktop, { name, className, pid, visibleOnly = false } = {}) {
  const args = ["search", "--all"];
  if (visibleOnly) args.push("--onlyvisible");
  if (pid !== undefined) args.push("--pid", String(pid));
  if (name !== undefined) args.push("--name", name);
  if (className !== undefined) args.push("--class", className);
  if (name === undefined && className === undefined) args.push("--name", ".*");
  const { stdout } = await desktop.run("xdotool", args);
  return stdout.split("\n").filter(Boolean).map(Number);
}

// The top-level window of a Sonitap process by its label ("main", "mini-keyboard-overlay"),
// which the shell sets as the window role; waits until it exists.
export async function appWindow(desktop, app, label, timeoutMs = 60_000) {
  return waitFor(async () => {
    for (const id of await findWindows(desktop, { pid: app.pid, name: ".*" })) {
      const role = (await xprop(desktop, id, "WM_WINDOW_ROLE")).match(/= "(.*)"/)?.[1];
      if (role === label) return id;
    }
    return undefined;
  }, timeoutMs);
}

export async function xprop(desktop, id, ...props) {
  const { stdout } = await desktop.run("xprop", ["-id", String(id), ...props]);
  return stdout;
}

export async function windowState(desktop, id) {
  const text = await xprop(desktop, id, "_NET_WM_STATE");
  return new Set(text.match(/_NET_WM_STATE_[A-Z_]+/g) ?? []);
}

export async function isMapped(desktop, id) {
  const { stdout } = await desktop.run("xwininfo", ["-id", String(id)]);
  return /Map State: IsViewable/.test(stdout);
}

export async function windowGeometry(desktop, id) {
  const { stdout } = await desktop.run("xwininfo", ["-id", String(id)]);
  const get = (label) => Number(stdout.match(new RegExp(`${label}:\\s+(-?\\d+)`))?.[1]);
  return {
    x: get("Absolute upper-left X"),
    y: get("Absolute upper-left Y"),
    width: get("Width"),
    height: get("Height"),
  };
}

// The colour of one screen pixel as "#rrggbb" (ImageMagick's import of the root window).
export async function pixel(desktop, x, y) {
  const { stdout } = await desktop.run("import", ["-window", "root", "-crop", `1x1+${x}+${y}`, "-depth", "8", "txt:-"]);
  const hex = stdout.match(/#([0-9A-Fa-f]{6})/)?.[1];
  if (!hex) throw new Error(`no pixel colour in: ${stdout}`);
  return `#${hex.toLowerCase()}`;
}

export async function wmctrlList(desktop) {
  const { stdout } = await desktop.run("wmctrl", ["-l"]);
  return stdout
    .split("\n")
    .filter(Boolean)
    .map((line) => {
      const [id, , , ...title] = line.split(/\s+/);
      return { id: Number(id), title: title.join(" ") };
    });
}
